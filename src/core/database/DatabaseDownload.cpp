/*
 * Fetches database archives over HTTP and unpacks them into the device object's database list.
 * DownloadDatabaseList rebuilds the list: for a Pelkor from the control file's "DB" lines,
 * optionally downloading each entry, and for a Vigilnav from one fixed archive. DownloadDatabase
 * fetches a single Pelkor entry and unpacks it into the entry's buffer. It then checks the image
 * against the flash map and trims it. Both paths install the credential handler before fetching
 * and report failures through ErrorString.
 */
#include "database/ControlFiles.h"
#include "common/DeviceSerial.h"
#include "database/DatabaseCatalogue.h"
#include "database/ImageLayout.h"
#include "database/VigilnavImage.h"
#include "database/ZipArchive.h"
#include "device/VigilnavPelkor.h"
#include "net/HttpClient.h"

#include <cstring>
#include <exception>

namespace {

const QString VigilnavDatabaseFile = QStringLiteral("Vigilnav.OUT");

// No archive the program can use is larger than its largest member stored uncompressed plus the
// zip headers around it; a larger body is refused while it arrives instead of held in memory.
constexpr qint64 MaxArchiveBytes = qint64{MaxUnpackedMemberSize} + 1024 * 1024;

// Fetches an archive, leaving the reason in error when the server or the network fails.
bool Fetch(THttpClient& http, const QString& url, QByteArray& archive, QString& error)
{
    try {
        // The size cap and deadline go to the client. Any exception it raises, including its
        // refusal of a larger body, becomes a false return carrying its message.
        archive = http.Get(url, MaxArchiveBytes, http.Options.ArchiveDeadlineMs);
        return true;
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        return false;
    }
}

bool MemberDate(const ZipMemberInfo& member, QDateTime& date, QString& error)
{
    try {
        // A zip member's DOS date may not form a valid date; that is reported the same way as a
        // failed fetch.
        date = ZipFileDateToDateTime(member.DosDateTime);
        return true;
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        return false;
    }
}

} // namespace

bool TVigilPelkor::DownloadDatabaseList(bool Download, uint64_t serial)
{
    // The list is cleared before anything can fail, so a refused call leaves no entries and NumDB
    // at zero.
    NumDB = 0;
    DatabaseList.clear();
    DatabaseListUsed = false;
    // A serial that DeviceSerial does not recognise gets no list at all.
    if (!DeviceSerial(serial).IsKnown())
        return false;

    if (IsPelkor) {
        if (!LoadPelkorTxt())
            return false;
        try {
            DatabaseList = ListPelkorDatabases(*this, {Pelkor_Type.config_hi.Data, Pelkor_Type.config_lo.Data,
                                                       Pelkor_Type.software_config.Data, Pelkor_Type.Ver_Hi, Pelkor_Type.Ver_Lo});
        } catch (const EConvertError& e) {
            ErrorString = QString::fromStdString(e.what());
            return false;
        }
        DatabaseListUsed = !DatabaseList.empty();
        for (size_t i = 0; i < DatabaseList.size(); ++i) {
            // With Download false, every listed entry is counted but left undownloaded. With it
            // true, the first failed download empties the whole list.
            if (Download && !DownloadDatabase(static_cast<int32_t>(i), serial)) {
                DatabaseList.clear();
                DatabaseListUsed = false;
                NumDB = 0;
                return false;
            }
            ++NumDB;
        }
        return true;
    }

    if (!IsVigilnav || Http == nullptr)
        return false;
    ShowMemo(QStringLiteral("Ansluter till Server och laddar hem databas..."));
    InstallAuthEvent();
    DatabaseListStruct entry;
    entry.Filename = VigilnavDatabaseFile;
    entry.ZipFilename = DatabaseZipFilename(VigilnavDatabaseFile);
    QByteArray archive;
    // The single Vigilnav archive lives under the server's "quibbel/" folder and is named after
    // the fixed database file with a zip extension.
    if (!Fetch(*Http, WebServer + QStringLiteral("quibbel/") + entry.ZipFilename, archive, ErrorString)) {
        ShowMemo(ErrorString);
        return false;
    }
    if (!VigilnavDatabaseFromArchive(archive, flashsize, entry, ErrorString, &Cancelled)) {
        // A position the device could not read refuses the whole database: the owner is told why.
        if (!ErrorString.isEmpty())
            ShowMemo(ErrorString);
        return false;
    }
    // On success the list holds exactly this one entry, filled by VigilnavDatabaseFromArchive.
    DatabaseList.push_back(std::move(entry));
    DatabaseListUsed = true;
    NumDB = 1;
    return true;
}

bool TVigilPelkor::DownloadDatabase(int32_t DB, uint64_t /*serial*/)
{
    // Only an index into a list made by DownloadDatabaseList is accepted.
    if (!DatabaseListUsed || Http == nullptr || DB < 0 || DB >= static_cast<int32_t>(DatabaseList.size()))
        return false;
    DatabaseListStruct& entry = DatabaseList[static_cast<size_t>(DB)];
    // An entry already downloaded is kept as it is and not fetched again.
    if (entry.Downloaded)
        return true;

    ShowMemo(QStringLiteral("Laddar hem databas..."));
    ErrorString.clear();
    InstallAuthEvent();
    {
        QByteArray archive;
        if (!Fetch(*Http, WebServer + QStringLiteral("pelkor/") + entry.ZipFilename, archive, ErrorString))
            return false;
        // Filesize records the archive's size as received, not the unpacked size.
        entry.Filesize = static_cast<uint32_t>(archive.size());
        ZipArchive zip;
        zip.CancelFlag = &Cancelled;
        if (!zip.Open(archive)) {
            ErrorString = zip.ErrorString;
            return false;
        }
        const int member = zip.IndexOf(entry.Filename);
        if (member < 0) {
            ErrorString = QStringLiteral("Arkivet saknar filen ") + entry.Filename;
            return false;
        }
        if (!MemberDate(zip.Member(member), entry.FileDate, ErrorString))
            return false;
        // The size is taken from the archive's directory before the buffer is allocated, so an
        // oversized member is never unpacked.
        if (zip.Member(member).UncompressedSize > DatabaseBufferSize) {
            ErrorString = QStringLiteral("Databasen är större än %1 byte").arg(DatabaseBufferSize);
            return false;
        }
        // Unpacked straight into the entry's buffer, which exists from here on.
        entry.buffer.assign(DatabaseBufferSize, 0);
        uint32_t length = 0;
        // The buffer is always DatabaseBufferSize bytes, zero past the unpacked data; memsize
        // holds the real length.
        if (!zip.ExtractInto(member, entry.buffer.data(), DatabaseBufferSize, length)) {
            ErrorString = zip.ErrorString;
            entry.ReleaseImage();
            return false;
        }
        entry.memsize = length;
    }

    // Every failure from here on releases the entry's image and leaves Downloaded false.
    if (!CheckFlash(entry.buffer, false)) {
        entry.ReleaseImage();
        return false;
    }
    if (!TrimPelkorImage(entry.buffer.data(), entry.memsize, entry.RequiredArea, flashsize, FlashMapState, ErrorString)) {
        Error = DeviceError::DeviceReported;
        entry.ReleaseImage();
        return false;
    }
    // TopAddress is read only after trimming, so it reflects the image that will be installed.
    entry.TopAddress = FindPelkorFlashTopAddress(entry.buffer.data());
    entry.Downloaded = true;
    return true;
}
