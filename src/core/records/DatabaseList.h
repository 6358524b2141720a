#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Every catalogue entry's image buffer: the largest flash a database is built for (16 MiB, the
// largest archive member the zip reader unpacks).
constexpr uint32_t DatabaseBufferSize = 16u * 1024u * 1024u;

// The most empty personal-position slots an installation reserves: the count travels as 16 bits,
// and a hand-edited setting must neither wrap it nor reserve the whole flash.
constexpr int MaxReservedPersonalCams = 50000;

// One database the attached device can take. The image buffer is allocated when the entry is
// downloaded, so listing a long catalogue costs no memory; once Downloaded it holds
// DatabaseBufferSize bytes, of which the first memsize came from the archive.
struct DatabaseListStruct {
    QString Description;
    QString Filename;
    QString ZipFilename;
    QDateTime FileDate;
    uint32_t Filesize = 0;
    bool Downloaded = false;
    std::vector<uint8_t> buffer;
    uint32_t TopAddress = 0;
    uint32_t memsize = 0;
    std::array<bool, 256> RequiredArea{};

    // Gives the image's memory back and marks the entry not downloaded. (Assigning {} to the
    // buffer would empty it and keep all its memory.)
    void ReleaseImage()
    {
        std::vector<uint8_t>().swap(buffer);
        Downloaded = false;
    }
};
