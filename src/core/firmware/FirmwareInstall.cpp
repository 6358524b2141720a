#include "device/VigilnavPelkor.h"

#include "firmware/SavedFlashStart.h"
#include "flash/DeviceBackupRead.h"

#include <algorithm>

namespace {

constexpr uint32_t VigilnavHeaderBytes = 16;
constexpr uint32_t VigilnavRestartDelayMs = 1500;
constexpr uint32_t IdentityBlockBytes = 64;

// The drive-log room a Vigilnav's EEPROM describes, for firmware with and without a logger.
struct VigilnavLogLayout {
    uint16_t MaxLog;
    uint16_t MaxPos;
    uint16_t StartLog;
};
constexpr VigilnavLogLayout VigilnavWithLogger{4688, 40000, 25001};
constexpr VigilnavLogLayout VigilnavWithoutLogger{0, 54065, 33792};

// Where the owner finds the flash start when the program could not put it back itself.
void NameFlashStartFile(TVigilPelkor& device)
{
    const QString line = QStringLiteral("Flashminnets början kunde inte återställas. Kopian finns i %1; anslut enheten och "
                                        "skriv tillbaka den med: pelkorloader-cli restore-flash-start %1")
                             .arg(device.FlashStartFile);
    device.ShowMemo(line);
    device.Notes.OwnerFiles << line;
}

// Writes the saved flash start back, announced by `announce`, to its end whatever a cancellation
// says. A failure just seen may have left its code in Error, which a Vigilnav block-size request
// would take for its own failure: the write starts clean.
bool PutBackFlashStart(TVigilPelkor& device, const std::vector<uint8_t>& backup, const QString& announce)
{
    const RecoveryScope recovery(device);
    device.Error = DeviceError::None;
    device.ShowMemo(announce);
    if (device.ProgramFlash(0, int32_t(backup.size()), backup.data(), true)) {
        device.ShowMemo(QStringLiteral("Flashminnets början är återställd"));
        device.Notes.Done << QStringLiteral("Flashminnets början är återställd");
        return true;
    }
    device.ShowMemo(device.ErrorString);
    NameFlashStartFile(device);
    return false;
}

// A write of the image that failed or was cancelled: the flash start goes back, and the device is
// not restarted.
bool UndoStaging(TVigilPelkor& device, const std::vector<uint8_t>& backup)
{
    if (!device.StopRequested())
        device.ShowMemo(device.ErrorString);
    PutBackFlashStart(device, backup, QStringLiteral("Återställer flashminnets början..."));
    return false;
}

// After the restart the device runs the new firmware whatever else goes wrong: the owner learns
// which, also when the work was cancelled meanwhile.
void NoteNewFirmware(TVigilPelkor& device)
{
    device.Notes.Done << QStringLiteral("Omstarten slutfördes, enheten kör nu firmware ") + device.UnitVersionString;
}

} // namespace

bool TVigilPelkor::InstallFirmware(int32_t StringIndex)
{
    if (StringIndex < 0 || StringIndex >= NumFW || size_t(StringIndex) >= FirmwareList.size())
        return false;
    FirmwareListStruct& entry = FirmwareList[size_t(StringIndex)];
    if (entry.buffer.size() < FirmwareBufferSize)
        return false;
    // The flash start is saved in whole pages: without a page size there is no copy to undo with.
    if (FirmwareBackupLength(FirmwareBufferSize, pagesize) == 0) {
        ShowMemo(QStringLiteral("Flashminnets sidstorlek är okänd, firmware kan inte installeras"));
        return false;
    }
    if (IsPelkor)
        return InstallPelkorFirmware(entry);
    if (IsVigilnav)
        return InstallVigilnavFirmware(entry);
    return false;
}

bool TVigilPelkor::SaveFlashStartFile(const std::vector<uint8_t>& backup)
{
    DeviceBackup start = BackupHeader(*this);
    start.FlashRanges = {{0, 0, uint32_t(backup.size())}};
    start.Flash = QByteArray(reinterpret_cast<const char*>(backup.data()), qsizetype(backup.size()));
    QString error;
    FlashStartFile = SavedFlashStart::Write(start, error);
    if (FlashStartFile.isEmpty()) {
        ShowMemo(error);
        return false;
    }
    ShowMemo(QStringLiteral("Flashminnets början är sparad i ") + FlashStartFile);
    return true;
}

bool TVigilPelkor::InstallPelkorFirmware(FirmwareListStruct& entry)
{
    const bool loggerBefore = IsLogger;
    const uint32_t L = PelkorImageLength(Pelkor_Type.HW_Ver);
    if (!PelkorImageMatches(entry.buffer.data(), L, GetSerial(), entry.personal))
        return false;

    std::vector<uint8_t> backup(FirmwareBackupLength(L, pagesize));
    ShowMemo(QStringLiteral("Säkerhetskopierar flash..."));
    if (!ReadFlash(0, uint32_t(backup.size()), backup.data())) {
        if (!StopRequested())
            ShowMemo(ErrorString);
        return false;
    }
    GoodFlashMap = LoadPelkorFlashMap(1, backup.data());
    // Nothing has been written yet: without a copy on disk the owner could not undo a cut-short
    // installation, so it does not start.
    if (!SaveFlashStartFile(backup))
        return false;

    ShowMemo(QStringLiteral("Överför firmware..."));
    if (!ProgramFlash(0, int32_t(L), entry.buffer.data(), true) || StopRequested())
        return UndoStaging(*this, backup);

    // From here on the installation is carried through: the old firmware's build bytes go, the
    // device restarts into the new one and gets its flash start back.
    const RecoveryScope committed(*this);
    // The build bytes belong to the old firmware; the new one writes its own.
    if (LoadPelkorEE(true)) {
        PelkorEE.BV_char = 0;
        PelkorEE.BV_subversion = 0;
        SavePelkorEE();
    }

    ShowMemo(QStringLiteral("Omstart med omprogrammering, vänta..."));
    if (!RestartUnit()) {
        NameFlashStartFile(*this);
        return false;
    }
    NoteNewFirmware(*this);
    if (!loggerBefore && IsLogger && LoadPelkorEE(true)) {
        PelkorEE.LogTrip = 0.0f;
        PelkorEE.LoggerCount = 0;
        PelkorEE.UploadedLogs = 0;
        if (!SavePelkorEE())
            ShowMemo(ErrorString);
    }
    if (GoodFlashMap && !PutBackFlashStart(*this, backup, QStringLiteral("Återställer flashminnet...")))
        return false;
    ShowMemo(QStringLiteral("Omstart, vänta..."));
    return RestartUnit();
}

bool TVigilPelkor::InstallVigilnavFirmware(FirmwareListStruct& entry)
{
    const bool loggerBefore = IsLogger;
    uint8_t* image = entry.buffer.data();
    std::vector<uint8_t> backup(FirmwareBackupLength(VigilnavFirmwareFile, pagesize));
    ShowMemo(QStringLiteral("Säkerhetskopierar flash..."));
    if (!ReadFlash(0, uint32_t(backup.size()), backup.data()))
        return false;
    if (!SaveFlashStartFile(backup))
        return false;

    // The image keeps the device's own flash header, and is not marked ready until all of it
    // is written: a partly written image is never taken for a ready one.
    std::copy_n(backup.begin(), VigilnavHeaderBytes, image);
    image[0] = 0;
    image[1] = 0;
    ShowMemo(QStringLiteral("Överför firmware..."));
    if (!ProgramFlash(0, int32_t(backup.size()), image, true) || StopRequested())
        return UndoStaging(*this, backup);

    // The ready mark hands the image to the device's boot code: from here on the installation is
    // carried through.
    const RecoveryScope committed(*this);
    image[0] = entry.personal ? VigilnavPersonalReady : VigilnavGeneralReady;
    image[1] = VigilnavReadyTail;
    ShowMemo(QStringLiteral("Förbereder för omstart..."));
    if (!ProgramFlash(0, 2, image, true))
        return UndoStaging(*this, backup);

    ShowMemo(QStringLiteral("Väntar..."));
    WaitMs(VigilnavRestartDelayMs);
    if (!RestartUnit()) {
        NameFlashStartFile(*this);
        return false;
    }
    NoteNewFirmware(*this);
    ShowMemo(QStringLiteral("Lyckad omstart..."));
    if (loggerBefore != IsLogger && LoadVigilnavEE()) {
        const VigilnavLogLayout& layout = IsLogger ? VigilnavWithLogger : VigilnavWithoutLogger;
        VigilnavEE.NumLog = 0;
        VigilnavEE.MaxLog = layout.MaxLog;
        VigilnavEE.MaxPos = layout.MaxPos;
        VigilnavEE.StartLog = layout.StartLog;
        if (!SaveVigilnavEE())
            ShowMemo(ErrorString);
    }
    return PutBackFlashStart(*this, backup, QStringLiteral("Återställer flashminne..."));
}

bool TVigilPelkor::StorePelkorProgramFlashData(const uint8_t* buffer, uint8_t block)
{
    AddPelkorCommand('j');
    AddPelkorChar(block);
    AddPelkorData(buffer, IdentityBlockBytes);
    return SendCommand() && GetPelkorAckNack(true, false, true, 0);
}
