#pragma once

#include "config/InstallationSettings.h"
#include "seams/ReportSink.h"
#include "records/DatabaseList.h"
#include "records/FirmwareList.h"
#include "records/PositionRecords.h"
#include "records/SpeedCodes.h"
#include "common/BitOps.h"
#include "common/ProgressThrottle.h"
#include "common/ThreadHolding.h"
#include "device/DeviceCatalogues.h"
#include "device/DeviceConnection.h"
#include "device/DeviceErrors.h"
#include "device/DeviceIdentity.h"
#include "device/DriveLogResults.h"
#include "device/Recovery.h"
#include "device/Pelkor.Structs.h"
#include "device/Vigilnav.Structs.h"
#include "records/LogBook.h"
#include "records/EepromData.h"
#include "records/VigilnavRecords.h"
#include "records/Pelkor.MapData.h"
#include "serial/Solcom.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The device object: one per run, owning the single serial port. Its members are implemented in
// the folder of the subsystem that owns them (device/, flash/, database/, ...). Operations return
// a Boolean success and leave the reason in Error/ErrorString; they never show dialogs.
class TVigilPelkor {
public:
    explicit TVigilPelkor(const InstallationSettings& installation = {});
    ~TVigilPelkor();
    TVigilPelkor(const TVigilPelkor&) = delete;
    TVigilPelkor& operator=(const TVigilPelkor&) = delete;

    // The device object's state in named parts. The flat names further down (IsPelkor, Portname,
    // DatabaseList, LogData ...) are views of these fields; code that reads a part takes the part.
    DeviceIdentity Identity;
    DeviceConnection Connection;
    DeviceCatalogues Catalogues;
    DriveLogResults DriveLog;

    // ---- Reporting channel and cancellation (device/ReportingChannel.cpp, device/Recovery.cpp) ----
    // Set (from any thread) to ask the running work to stop at its next safe point.
    std::atomic<bool> Cancelled{false};
    // What the work itself tests: Cancelled is set and no recovery (RecoveryScope) is under way.
    bool StopRequested() const;
    // What the current operation has put back and where the owner's data are kept; the device
    // frame clears it as each operation starts and names it when one is interrupted.
    RecoveryNotes Notes;
    // Which thread holds the device object: it and its port serve one thread at a time. A thread
    // that starts to use it after another (the watcher, an operation's worker, the user-interface
    // thread) calls Holder.TakeOver() first; debug builds check every use of the port against it.
    ThreadHolding Holder;
    ReportSink* Memo = nullptr;
    ReportSink* Bar = nullptr;
    ReportSink* Status = nullptr;
    ReportSink* MemoT = nullptr;
    ReportSink* BarT = nullptr;
    ReportSink* StatusT = nullptr;
    // The progress bar's throttle: one update per 50 ms between a loop's first and last.
    ProgressThrottle FBarSW{50};

    // Points all three targets at one sink (the main window's log and bar).
    void SetReporting(ReportSink* sink);
    void ShowMemo(const QString& s);
    void SetProgress(qint64 value, qint64 max);
    void AddStatus(const QString& s);
    void StatusBeginUpdate();
    void StatusEndUpdate();
    void HideVisual();
    void RestoreVisual();

    // ---- Installation and serial port ----
    // The installation's settings this device object works with: where adapters appear, the
    // vendor's server, the credentials of its protected folders and the factory PIN.
    InstallationSettings Installation;
    std::unique_ptr<TSolcom> Port;
    // Takes new installation settings; the port is closed and made anew for their adapter roots.
    void SetInstallation(const InstallationSettings& installation);
    // After the port opened: an FTDI adapter whose latency could not be lowered is mentioned in
    // the log, once per device object, with how to enable it (device/LatencyAdvice.cpp).
    void AdviseOnLatency();
    bool LatencyAdviceGiven = false;
    // The wire trace every port of this device object writes to; null for none.
    std::shared_ptr<class WireTrace> Trace;
    void SetTrace(std::shared_ptr<class WireTrace> trace);

    // ---- Command framing and acknowledgement (device/) ----
    static constexpr uint8_t ACK = 0x06;
    static constexpr uint8_t NAK = 0x15;
    // The source argument of the loaders that reads the device; any other value takes a buffer.
    static constexpr uint8_t FromDevice = 0;
    static constexpr uint32_t FrameBufferSize = 8192;

    struct PelkorErrorFlagsType {
        uint8_t flags = 0;
    };

    std::array<uint8_t, FrameBufferSize> UtBuffer{};
    std::array<uint8_t, FrameBufferSize> InBuffer{};
    uint16_t UtBufferPtr = 0;
    // Set when a builder had no room left: such a frame is never sent.
    bool UtBufferOverflow = false;
    QString ErrorString;
    int32_t Error = 0;
    uint8_t ErrorChar = 0;
    PelkorErrorFlagsType PelkorErrorFlags;

    // Pelkor frames: "*", the letter, raw argument bytes, numbers least significant byte first.
    void AddPelkorCommand(char ch);
    void AddPelkorChar(uint8_t ch);
    void AddPelkor16int(uint16_t s);
    void AddPelkor24int(uint32_t n);
    void AddPelkorData(const uint8_t* buffer, uint16_t size);
    // Vigilnav frames: "&", the letter, every byte as two upper-case hex digits, most significant
    // first; SendVigilnavCommand adds CR LF.
    void AddVigilnavCommand(char ch);
    void AddVigilnavByte(uint8_t ch);
    void AddVigilnav16(uint16_t n);
    void AddVigilnav24(uint32_t n);
    void AddVigilnavData(const uint8_t* buffer, uint16_t size);

    bool SendCommand();
    bool SendVigilnavCommand();
    int32_t ReceiveData(uint32_t Bytes);
    int32_t GetVigilnavAnswer(int32_t Bytes);
    bool GetPelkorAckNack(bool GetErrorStatus, bool ClearErrors, bool GetFromPort, uint8_t ch);
    bool ClearPelkorNack();
    bool ClearRxBuffer(int32_t Save);
    void ClearReceiveBuffer();
    void SetBaud(int32_t Baud);
    void WaitMs(uint32_t ms);
    // A wait the device needs whatever happens, also after a cancellation: the pauses of the
    // detach, which return the device to normal operation.
    void SettleMs(uint32_t ms);
    // Where WaitMs and SettleMs let time pass: for the line and the device to settle, for a
    // restart, for the device to come back. Like the clocks Today and Now it is replaceable:
    // tests on an emulated device, which knows what it still has to do, end a pause as soon as
    // nothing more can happen in it. A real sleep by default.
    std::function<void(uint32_t ms)> Pause = &TVigilPelkor::Sleep;
    static void Sleep(uint32_t ms);
    bool SendBuffer(const uint8_t* buffer, uint32_t numtosend);
    bool CatchMessage(uint8_t StartChar, uint16_t MessageLength, uint8_t* buffer, uint32_t TimeOut);
    bool SetVigilnavAddress(uint32_t Address);
    bool SetVigilnavBlockSize(uint16_t BlockSize);

    static bool IsHex(char ch);
    static bool NearBaud(uint32_t Test, uint32_t Baud);
    static uint32_t GoodBaud(uint32_t baud);

    // ---- end of framing ----

    // ---- Identity, attach, detach (device/) ----
    // Attaches and identifies; True when a device of a wanted family is in command mode. A failed
    // attach always ends detached.
    bool Connect(bool LookForPelkor, bool LookForVigilnav, bool LookForOldVigilnav, bool IgnoreOldErrors);
    // Returns the device to normal operation and closes the port; True if nothing was connected.
    bool Disconnect();
    // Pelkor: the boot-loader record's serial; Vigilnav: CheckNum; 1 when neither or unreadable.
    uint64_t GetSerial();
    bool LoadPelkorProgramFlashData();
    // Presence test for the watcher: asks the system for the adapter, never opens the port.
    bool IsAttached(bool SamePort);

    static constexpr bool GetBit(uint32_t aValue, uint8_t Bit) { return ::GetBit(aValue, Bit); }
    static constexpr uint32_t SetBit(uint32_t aValue, uint8_t Bit) { return ::SetBit(aValue, Bit); }
    static constexpr uint32_t ClearBit(uint32_t aValue, uint8_t Bit) { return ::ClearBit(aValue, Bit); }
    static constexpr uint32_t UpdateBit(uint32_t aValue, uint8_t Bit, bool NewValue)
    {
        return ::UpdateBit(aValue, Bit, NewValue);
    }

    uint32_t& init_bps = Connection.init_bps;
    QDateTime& LatestLogg = Identity.LatestLogg;
    int32_t& PelkorAttachError = Connection.PelkorAttachError;
    int32_t& VigilnavAttachError = Connection.VigilnavAttachError;
    int32_t& GeneralAttachError = Connection.GeneralAttachError;
    QString& Portname = Connection.Portname;
    QString& LastPortname = Connection.LastPortname;
    QString& AttachedPort = Connection.AttachedPort;
    QStringList& BannedList = Connection.BannedList;
    QString& MemoryTypeString = Identity.MemoryTypeString;
    QString& UnitNameString = Identity.UnitNameString;
    QString& UnitVersionString = Identity.UnitVersionString;
    QString& VersionType = Identity.VersionType;
    PELKOR_TYPE& Pelkor_Type = Identity.Pelkor_Type;
    D18& Vigilnav_Type = Identity.Vigilnav_Type;
    BL& Pelkor300 = Identity.Pelkor300;
    int32_t& MaxCam = Identity.MaxCam;
    // The calendar day the week roll-over corrections count from; replaceable for tests.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    friend class RecoveryScope;
    // Recovery scopes now alive; only the thread holding the device object touches it.
    int RecoveryDepth = 0;

    void ResetIdentity();
    bool ProbePelkor(bool IgnoreOldErrors);
    void DescribePelkor();
    bool ProbeVigilnav(bool LookForOldVigilnav);
    bool WakeOldVigilnav();
    bool FindVigilnavOnMakersInterface();
    bool ReadVigilnavIdentity(D18& identity);
    bool SpeedUpOldVigilnav();
    void DescribeVigilnav();
    bool FailVigilnavAttach(int32_t attachError);
    bool RestoreOldVigilnavSpeed();
    void SendVigilnavDivisor(uint8_t divisor);

public:
    // ---- end of identity ----

    // ---- EEPROM images (device/) ----
    EEPROM_data PelkorEE{};
    // The Vigilnav EEPROM record: the first 45 of the 128 bytes the device sends; the rest means
    // nothing to this program.
    VIGILNAVEE_STRUCT VigilnavEE{};
    // A loaded Pelkor image showed the device's date fault (March of a year after 2059).
    bool Date7168Bug = false;
    // The settings memory exactly as the device last sent it: every byte, before any correction.
    // Empty until it was read from the device.
    QByteArray EepromAsRead;

    bool LoadPelkorEE(bool Checksum);
    // source 0 reads the device; any other source takes 256 bytes from buffer.
    bool LoadPelkorEE(bool Checksum, uint8_t source, const uint8_t* buffer);
    bool SavePelkorEE();
    bool LoadVigilnavEE();
    // source 0 reads the device ("&J"); any other source takes eepromsize bytes from buffer.
    bool LoadVigilnavEE(uint8_t source, const uint8_t* buffer);
    bool SaveVigilnavEE();

private:
    // The owner's PIN inside a settings image never reaches the wire trace: the image starts
    // imageStart bytes into the next frame in that direction.
    void MaskPinInTrace(bool sent, size_t imageStart);

public:
    // ---- end of EEPROM images ----

    // ---- Flash block access and flash area map (flash/) ----
    // The flash as a flat byte array from 0 to flashsize - 1, moved page by page with the block
    // checksum where the device offers it. False with ErrorString set, or false without a message
    // of its own when Cancelled was seen at a block boundary.
    bool ReadFlash(uint32_t Address, uint32_t BytesToRead, uint8_t* buffer);
    // A Vigilnav behind an FTDI-type adapter writes whole pages after the first block: when the
    // request ends inside a page, buffer must hold data up to that page's end, and it is written.
    // FirstBlockLast writes the first block after all the others: an image whose header lies
    // there and counts its records, cut short, still has the old header and claims none of the
    // records it may lack. The blocks and the bytes they hold are the same in either order.
    enum class BlockOrder { InOrder, FirstBlockLast };
    bool ProgramFlash(int32_t Address, int32_t BytesToProgram, const uint8_t* buffer, bool Verify,
                      BlockOrder Order = BlockOrder::InOrder);
    // Whether ProgramFlash writes whole pages after the first block: a Vigilnav behind an
    // FTDI-type adapter, whose older units know no block size.
    bool WritesWholePages() const;

    // The flash area map most recently loaded, from the device or from an image. The named members
    // are views of FlashMapState, which the map functions of Pelkor.MapData.h work on.
    PelkorFlashMapState FlashMapState;
    std::array<FlashMapEntry, PelkorFlashMapEntries>& PelkorFlashMap = FlashMapState.PelkorFlashMap;
    uint8_t& PelkorFlashRecords = FlashMapState.PelkorFlashRecords;
    PelkorFlashRecordStruct& PelkorFlashRecord = FlashMapState.PelkorFlashRecord;
    uint32_t& PelkorFlashFirstFree = FlashMapState.PelkorFlashFirstFree;
    uint32_t& PelkorFlashFreeMemory = FlashMapState.PelkorFlashFreeMemory;
    // Whether the flash start backed up before a firmware installation held a valid map.
    bool GoodFlashMap = false;

    // Source 0 reads the map from the device; any other value takes it from Buffer. Pelkor only.
    bool LoadPelkorFlashMap(uint8_t Source, const uint8_t* Buffer, bool Verbose = false);
    // Writes the in-memory list to the start of Buffer and validates it by loading it back.
    bool SavePelkorFlashMap(uint8_t* Buffer);
    // The number of image bytes to program to install it: one past the highest non-log area.
    uint32_t FindPelkorFlashTopAddress(const uint8_t* buffer);
    bool RemovePelkorFlashRecord(uint8_t* buffer, uint8_t rec, uint32_t memsize);
    void ShowMapDataStruct(const QString& Name, const MapDataStruct& MapData);
    // Reads the used parts of the flash into an image buffer of flashsize bytes.
    bool LoadUsedFlash(uint8_t* buffer);
    // Whether the areas on the device are those the control file's database line for this device
    // requires (Relaxed: extra areas allowed). Always true for a Vigilnav; writes no message.
    bool VerifyInstalledMemoryAreas(bool Relaxed);

    // ---- end of flash ----

    // ---- Device restart (device/Restart.cpp) ----
    // Has the device restart, watches it leave and come back on the same port, lets it settle and
    // connects anew. True when it is connected and identified again.
    bool RestartUnit();
    // ---- end of restart ----

    // ---- Firmware catalogue and installation (firmware/) ----
    std::vector<FirmwareListStruct>& FirmwareList = Catalogues.FirmwareList;
    int32_t& NumFW = Catalogues.NumFW;
    bool& FirmwareListUsed = Catalogues.FirmwareListUsed;
    // Where the last installation saved the device's flash start before writing (empty: not saved).
    QString FlashStartFile;

    // Rebuilds FirmwareList with the vetted files that suit the device; true also when none suits
    // a Pelkor. Any refused or unreadable file empties the whole list.
    bool DownloadFirmwareList();
    // Parses one line of the Vigilnav list file; true when all five fields were taken.
    static bool DecodeLine(const QString& S, uint8_t& VerHi, uint8_t& VerLo, uint8_t& HWID, uint64_t& Serial,
                           QString& Filename);
    // Installs entry StringIndex: flash start backed up, image staged, device restarted to take it
    // over, flash start put back. True when the device runs again with its flash restored.
    bool InstallFirmware(int32_t StringIndex);
    // Writes 64-byte block `block` of the identity record kept in a Pelkor's program flash.
    bool StorePelkorProgramFlashData(const uint8_t* buffer, uint8_t block);

private:
    void ReleaseFirmwareList();
    bool DownloadPelkorFirmwareList();
    bool DownloadVigilnavFirmwareList();
    bool InstallPelkorFirmware(FirmwareListStruct& entry);
    bool InstallVigilnavFirmware(FirmwareListStruct& entry);
    bool SaveFlashStartFile(const std::vector<uint8_t>& backup);

public:
    // ---- end of firmware ----

    // ---- Control files (database/) ----
    // The clients of the vendor's servers; they may be absent. Once handed to the device object
    // (flows/VendorClients.h) they are its own, and Http, ftp and Rest point into them for as long
    // as it lives. Named with their class key so this header needs none of the network headers;
    // the handle carries its own release for the same reason.
    using VendorClientsHandle = std::unique_ptr<class VendorClients, void (*)(VendorClients*)>;
    VendorClientsHandle Vendor{nullptr, nullptr};
    class THttpClient* Http = nullptr;
    class TFtpClient* ftp = nullptr;
    class TRestConnection* Rest = nullptr;
    // Keeps the computer awake while an operation writes to the device (app/KeepAwake.h); set by
    // the front end, absent in tests that do not ask for it.
    std::shared_ptr<class KeepAwake> Awake;
    // The control files, each fetched at most once per device object (a failed fetch is retried
    // at the next call) and kept as cleaned line lists.
    bool PelkorTxt_Loaded = false;
    QStringList pelkortxt;
    bool LoggerIni_Loaded = false;
    QStringList LoggerIni;
    // Why the last fetch of a control file failed (the transfer's own words); empty after one
    // that succeeded.
    QString ControlFileFailure;

    bool LoadPelkorTxt();
    // Trims every line and drops empty and comment (";") lines; false, with the list emptied,
    // when nothing remains.
    static bool CleanStringList(QStringList& sl);
    // The next line at or after `line` whose key is ToFind (followed by a blank or a tab).
    bool FindInPelkorTxt(const QString& ToFind, int& line, QString& Found) const;
    // The hex pair at `index` of Text; advances index by 2. Throws EConvertError when the two
    // characters are not hexadecimal digits.
    static uint8_t PelkorTxtByte(int& index, const QString& Text);
    bool LoadLoggerIni();
    QString GetIniString(const QString& Item) const;
    int32_t GetIniInt(const QString& Item) const;
    bool ConnectFTP(const QByteArray& login, const QByteArray& pw);
    bool ConnectQuibbel();
    // Answers the web server's authentication request for `url`: the database folder credentials
    // under "/pelkor/", the second-family credentials under "/quibbel/", nothing elsewhere.
    void NetHTTPClient1AuthEvent(const QString& url, QString& userName, QString& password, bool& abort) const;
    // Puts NetHTTPClient1AuthEvent on Http, before fetching from the protected folders.
    void InstallAuthEvent();
    // The publication date of the newest camera database; 1899-12-31 without a REST connection.
    QDateTime DatabaseDate();
    // ---- end of control files ----

    // ---- Records, speed types (database/) ----
    // The device's answer to the last successful speed query.
    SpeedTypeStruct PelkorSpeedType;
    // Asks a Pelkor unit ("*n") which speed limit a speed code of its speed data gives now and
    // fills PelkorSpeedType. False for other devices, or with the reason in Error/ErrorString.
    bool SpeedTypeToSpeedLimit(uint16_t SpeedType);
    // Rewrites the chosen areas of PelkorEE in memory with factory values (settings/); the caller
    // saves with SavePelkorEE when it wants. SaveStuff keeps the database date and the loader and
    // firmware build bytes through area 2; area 3 takes the installation's factory PIN.
    void PelkorEEFactorySetting(bool area1, bool area2, bool area3, bool area4, bool area5, bool area6,
                                bool SaveStuff = false);

    // ---- end of records ----

    // ---- Database catalogue, installation, personal positions (database/, cameras/) ----

    // -- Database catalogue and installation (database/) --
    std::vector<DatabaseListStruct>& DatabaseList = Catalogues.DatabaseList;
    int32_t& NumDB = Catalogues.NumDB;
    bool& DatabaseListUsed = Catalogues.DatabaseListUsed;
    // Which program installed the database, stamped into the settings memory with its version:
    // 1 is this program.
    uint8_t MainProgram = 1;

    // Rebuilds the catalogue; with Download every Pelkor entry is also fetched. serial 1 means the
    // serial number could not be read, and nothing is listed. A Vigilnav entry is built at once.
    bool DownloadDatabaseList(bool Download, uint64_t serial);
    // Fetches, unpacks, checks and trims entry DB unless it is already downloaded; the reason of
    // a failure is left in ErrorString.
    bool DownloadDatabase(int32_t DB, uint64_t serial);
    // Checks a Pelkor image area by area (Error -8 and the message on the first fault). With
    // UsePelkorEE the personal positions the settings memory counts must fit and be valid too.
    bool CheckFlash(const std::vector<uint8_t>& buffer, bool UsePelkorEE, bool Verbose = false);
    // Room for num more positions at the end of the camera area; the image grows inside buffer
    // and is refused, untouched, when it would not fit there.
    bool ReservePelkorSpeedcamMemory(std::vector<uint8_t>& buffer, int32_t num, uint32_t memsize);
    // Installs entry StringIndex: the active personal positions (with IncludePersonalCams) and
    // PersonalCams empty slots behind the database's cameras, the settings memory stamped with
    // today's date, then the flash programmed.
    bool InstallDatabase(int32_t StringIndex, bool IncludePersonalCams, uint16_t PersonalCams);
    // Writes the entry's cameras counted by country to the log.
    bool DatabaseInfo(int32_t StringIndex);

    // -- Personal positions (cameras/) --
    std::vector<FileRecord>& PersonalCamList = Catalogues.PersonalCamList;
    bool& PersonalCamListUsed = Catalogues.PersonalCamListUsed;
    int32_t& NumPC = Catalogues.NumPC;
    int32_t& NumBadPC = Catalogues.NumBadPC;
    int32_t& NumCam = Catalogues.NumCam;
    // The Vigilnav flash header as last read from address 0.
    CFG Vigilnav_Config{};

    // Source 0 reads the device; 1 takes the whole flash from flash (address = offset) and the
    // settings memory from eeprom. Reading never writes: a Vigilnav header whose memory type does
    // not fit the model makes it false with VigilnavMemoryTypeUnknown set.
    bool GetPersonalCams(uint8_t source, const uint8_t* flash, const uint8_t* eeprom);
    // Set by GetPersonalCams: the header read from the device names no memory type its model has.
    bool VigilnavMemoryTypeUnknown = false;
    // Set by GetPersonalCams when it gives false because a Vigilnav personal position has
    // coordinates that are no numbers (erased flash behind a header written before its records):
    // the record's number, counted from 1, and how many the header claims. 0 when none.
    int32_t DamagedCamRecord = 0;
    // Only once the owner has agreed to write: finds the memory type (models 0 and 1 by writing
    // two marked blocks, model 3 always has type 5) and writes the header afresh without
    // positions. False, with ErrorString, when a write fails.
    bool ResetVigilnavHeader();
    // The active entries as 330-byte records one after the other; false when there is none.
    bool PersonalCamToStream(QByteArray& Stream);
    // Every entry as a placemark with a direction arrow, written to Filename (replaced).
    bool PersonalCamToKML(const QString& Filename);

    // ---- end of database ----

    // ---- GNSS receiver and WiFi module pass-through (device/Gnss*.cpp) ----
    // Serial rate between computer and receiver during pass-through, and the receiver's report
    // interval (ms); the rate to the WiFi module; the last WiFi reply line; the receiver found.
    int32_t GPSbaud = 9600;
    int32_t GpsUpdateRate = 1000;
    int32_t WIFIbaud = 0;
    QByteArray AT_Result;
    QString GPSInfoString;

    bool EnableGPS(bool ClearBuffer);
    bool DisableGPS();
    // Appends checksum, CR and LF to an NMEA sentence ("$PMTK605") and writes it.
    bool SendGPS(const QByteArray& S);
    // Waits up to Maxwait ms for a sentence starting with Lookfor; true when its checksum is right.
    // Response holds the sentence whatever the checksum.
    bool ReceiveGPS(const QByteArray& Lookfor, QByteArray& Response, int32_t Maxwait, bool Glonass = false);
    static QByteArray GetNMEA(const QByteArray& NMEA_Str, int Msg);
    bool GetGpsUpdateRate(bool JumpToGpsMode);
    // In pass-through, asks the receiver for its fix interval ("$PMTK400", answered with
    // "$PMTK500,interval,..."): what GetGpsUpdateRate learns by listening through one or two
    // intervals, at once. False, GpsUpdateRate unchanged, when the receiver does not answer or
    // does not know the question; measuring is what remains then.
    bool AskGpsUpdateRate();
    bool ChangeBaudAndRate(int32_t new_baud, int32_t new_rate, bool JumpToGpsMode);
    bool SendString(const QByteArray& Data);
    int32_t CharsInReceiveBuffer();
    bool IdentifyGPS();
    bool EnableWifi();
    bool DisableWIFI();
    bool SendATcommand(const QByteArray& S, bool WaitForOK = false, int32_t timeout = 1000);
    bool GetATResponse(const QByteArray& LookFor, int32_t timeout);
    // Plays sound 0..9 on a connected Pelkor ("m"); false when not connected or not acknowledged.
    bool PlaySound(uint8_t sound);

private:
    // The next byte from the port within budgetMs counted from since; nothing once the budget is
    // spent, the work is cancelled or the port has gone.
    std::optional<uint8_t> NextByteWithin(const QElapsedTimer& since, int32_t budgetMs);
    // Puts a Pelkor through to its receiver ("*k") or WiFi module ("*q"): reads the divisor of the
    // device's port to it, which runs from portClock, and sets the line to the same speed. The
    // speed; nothing when the divisor could not be read.
    std::optional<int32_t> PelkorPassThrough(char divisorCommand, double portClock);
    // Ends a Pelkor's pass-through with a break at 300 bit/s and the command back at baud.
    bool EndPelkorPassThrough(int32_t baud);
    // Leaves pass-through when asked to; the result is true when nothing was asked.
    bool LeaveGpsIf(bool asked);

public:
    // ---- end of GNSS ----
    // ---- Firmware age check (firmware/) ----
    // Asks the vendor's server whether this Pelkor's firmware is acceptable: 1 yes, 0 no,
    // -1 not a Pelkor, -2 no REST connection, -3 the call failed.
    int32_t CheckPelkorFirmwareVersion();
    // ---- end of firmware age check ----
    // ---- Drive log (drivelog/) ----
    std::vector<LoggerDataStruct>& LogData = DriveLog.LogData;
    std::vector<LogBook>& lb = DriveLog.lb;
    uint32_t& lb_size = DriveLog.lb_size;
    bool& AutoAdjustDateTime = DriveLog.AutoAdjustDateTime;
    QDateTime& BadDate = DriveLog.BadDate;
    QDateTime& GoodDate = DriveLog.GoodDate;
    // The present moment log timestamps are judged from; replaceable for tests.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // Reads the connected device's log into LogData (and lb). The number of trips, or -1 no drive
    // log, -2 EEPROM unreadable, -3 empty log, -4 flash map unreadable or log area too small,
    // -5 flash unreadable, -6 neither family, -100 the device's March-2060 date fault.
    int32_t DownloadLogger(bool IncludeAll);
    // Source 0 reads the device; any other source takes the EEPROM image from EeBuffer and the
    // flash from FlashBuffer (flashsize bytes, indexed by flash address).
    int32_t DownloadLogger(bool IncludeAll, uint8_t Source, const uint8_t* FlashBuffer, const uint8_t* EeBuffer);
    // Builds the trips from the first logmax records, with a status line per rejected record.
    int32_t LogBookToLogData(std::vector<LogBook>& records, uint32_t logmax);
    bool GoodDateTime(uint8_t& Year, uint8_t& Month, uint8_t& Day, uint8_t& Hour, uint8_t& Minute, uint8_t& Second,
                      QDateTime& DateTime);
    // Empties the device's log by resetting its counters; the flash keeps its bytes.
    bool DeleteLoggerData();

private:
    int32_t DownloadPelkorLogger(bool IncludeAll, uint8_t Source, const uint8_t* FlashBuffer, const uint8_t* EeBuffer);
    int32_t DownloadVigilnavLogger(uint8_t Source, const uint8_t* FlashBuffer, const uint8_t* EeBuffer);
    // count bytes of the flash from address, from the device or from FlashBuffer; false when the
    // range leaves the flash or the read fails.
    bool ReadLogBytes(uint8_t Source, const uint8_t* FlashBuffer, uint32_t address, std::vector<uint8_t>& bytes);

public:
    // ---- end of drive log ----

    // ---- Capability flags and geometry, set by every attach ----
    bool& IsConnected = Connection.IsConnected;
    bool& IsPelkor = Identity.IsPelkor;
    bool& IsVigilnav = Identity.IsVigilnav;
    bool& IsLogger = Identity.IsLogger;
    bool& IsGPSTalkCapable = Identity.IsGPSTalkCapable;
    bool& IsPayStation = Identity.IsPayStation;
    bool& IsCam = Identity.IsCam;
    bool& IsGPRS = Identity.IsGPRS;
    bool& IsWIFI = Identity.IsWIFI;
    bool& IsPic32 = Identity.IsPic32;
    bool& IsBLE = Identity.IsBLE;
    bool& IsFirmwareUpdateable = Identity.IsFirmwareUpdateable;
    bool& IsFlashChecksum = Identity.IsFlashChecksum;
    int32_t& IsModel = Identity.IsModel;
    uint16_t& pagesize = Identity.pagesize;
    uint32_t& pages = Identity.pages;
    uint32_t& flashsize = Identity.flashsize;
    uint16_t& eepromsize = Identity.eepromsize;
    uint8_t& VerHi = Identity.VerHi;
    uint8_t& VerLo = Identity.VerLo;

    QString& ComputerName = Connection.ComputerName;
    QString& UserName = Connection.UserName;
    QString& OperatingSystem = Connection.OperatingSystem;
    QString WebServer;
};
