/*
 * Builds zip archives in memory with libzip and patches fields of the finished bytes. BuildZip
 * writes into a growable buffer source and keeps that source alive past zip_close, then reads the
 * archive back out of it. The patch functions locate one member by scanning backwards for the
 * end-of-central-directory record and walking the central entries. They then overwrite the same
 * field in both its central and its local header.
 */
#include "ZipWriter.h"

#include <zip.h>

#include <stdexcept>

namespace {

// Adds libzip's message for the error to the exception text.
[[noreturn]] void Fail(const char* what, zip_error_t* error)
{
    throw std::runtime_error(std::string(what) + ": " + zip_error_strerror(error));
}

// Reads width bytes little-endian, starting from the most significant one; bytes 50 4B 05 06 give
// 0x06054b50.
uint32_t Le(const QByteArray& d, qsizetype at, int width)
{
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(d[at + i]);
    return v;
}

// Writes the low byte first, matching Le.
void PutLe32(QByteArray& d, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

QByteArray BuildZip(const std::vector<ZipMemberSpec>& members)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr)
        Fail("zip buffer", &error);
    // The extra reference keeps the buffer alive after zip_close or zip_discard drop theirs, which
    // is why every exit path below also frees target.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_source_free(target);
        Fail("zip open", &error);
    }
    for (const ZipMemberSpec& m : members) {
        // With a last argument of 0, libzip references the member's bytes without taking them
        // over, and they are read at zip_close; members must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, m.Data.constData(), static_cast<zip_uint64_t>(m.Data.size()), 0);
        const QByteArray name = m.Name.toUtf8();
        // A failed source becomes index -1, so it takes the same error path as a refused add.
        const zip_int64_t index = data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            const std::string text = zip_error_strerror(zip_get_error(archive));
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            zip_source_free(target);
            throw std::runtime_error("zip add: " + text);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), m.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // The low 16 bits are the DOS time and the high 16 bits the date, as ZipMemberSpec stores
        // them.
        zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), static_cast<zip_uint16_t>(m.DosDateTime & 0xFFFF),
                             static_cast<zip_uint16_t>(m.DosDateTime >> 16), 0);
    }
    if (zip_close(archive) != 0) {
        const std::string text = zip_error_strerror(zip_get_error(archive));
        zip_discard(archive);
        zip_source_free(target);
        throw std::runtime_error("zip close: " + text);
    }
    QByteArray out;
    zip_stat_t st;
    // A short read clears out, so the check below throws. Even an archive with no members holds a
    // 22-byte end record, so a good result is never empty.
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        out.resize(static_cast<qsizetype>(st.size));
        const zip_int64_t n = zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
        if (n != static_cast<zip_int64_t>(st.size))
            out.clear();
    }
    zip_source_free(target);
    if (out.isEmpty())
        throw std::runtime_error("zip read back failed");
    return out;
}

namespace {

struct HeaderOffsets {
    qsizetype central;
    qsizetype local;
};

// Where member index's central directory entry and local header start.
HeaderOffsets FindHeaders(const QByteArray& archive, int index)
{
    // The end record is at least 22 bytes; scanning backwards from there also finds it when a
    // trailing comment follows.
    qsizetype eocd = archive.size() - 22;
    while (eocd >= 0 && Le(archive, eocd, 4) != 0x06054b50)
        --eocd;
    if (eocd < 0)
        throw std::runtime_error("no end of central directory");
    // Offset 16 of the end record holds where the central directory starts.
    qsizetype p = Le(archive, eocd + 16, 4);
    // Each central entry is 46 fixed bytes plus the name, extra and comment lengths stored at
    // offsets 28, 30 and 32. index must be below the member count.
    for (int i = 0; i < index; ++i)
        p += 46 + Le(archive, p + 28, 2) + Le(archive, p + 30, 2) + Le(archive, p + 32, 2);
    // Offset 42 of the central entry holds the local header's offset.
    return {p, static_cast<qsizetype>(Le(archive, p + 42, 4))};
}

} // namespace

void PatchZipStatedSize(QByteArray& archive, int index, uint32_t statedSize)
{
    const HeaderOffsets h = FindHeaders(archive, index);
    // The uncompressed size sits at offset 24 of the central entry and at offset 22 of the local
    // header.
    PutLe32(archive, h.central + 24, statedSize);
    PutLe32(archive, h.local + 22, statedSize);
}

void PatchZipDosDateTime(QByteArray& archive, int index, uint32_t dosDateTime)
{
    // libzip passes stamps through the C library's calendar, which mends impossible dates.
    const HeaderOffsets h = FindHeaders(archive, index);
    // Time and date sit at offset 12 of the central entry and at offset 10 of the local header.
    PutLe32(archive, h.central + 12, dosDateTime);
    PutLe32(archive, h.local + 10, dosDateTime);
}
