/*
 * Parses the device-choosing command-line options out of an argument list into emulator options
 * and a device profile. Each option is either a bare flag or takes the next argument as its value,
 * and both kinds are looked up in static tables of handlers that write through a shared Request.
 * After the scan, settings that depend on several options are resolved: a model's version applies
 * only if no explicit version was given, a Vigilnav drive log is checked against its firmware
 * version, and a logger gets a default entry count.
 */
#include "ProfileOptions.h"

#include <QDateTime>

#include <functional>
#include <limits>
#include <optional>
#include <map>

namespace devicesim {

namespace {

// Bit masks OR-ed in by the flags; per the help text, BLE is config_lo bit 4, WiFi and GPRS are
// config_hi bits 5 and 6, the software bits are 1 to 3 and the Vigilnav logger is HardWare bit 6.
constexpr uint8_t ConfigLoBLE = 0x10;
constexpr uint8_t ConfigHiWiFi = 0x20;
constexpr uint8_t ConfigHiGPRS = 0x40;
constexpr uint8_t SoftwareCam = 0x02;
constexpr uint8_t SoftwareLogger = 0x04;
constexpr uint8_t SoftwarePayStation = 0x08;
constexpr uint8_t HardWareLogger = 0x40;
constexpr uint16_t DefaultLogEntries = 12;

// Carries the targets of one parse plus what must wait until all options are seen.
struct Request {
    EmulatorOptions& options;
    DeviceProfile& profile;
    // The version chosen by --model, held back so an explicit --version wins whatever the order.
    std::optional<FirmwareVersion> modelVersion;
    bool logger = false;
    // Set by --log-count so the default count does not overwrite it.
    bool logCountGiven = false;
};

// Reads text as an unsigned number no larger than max; text that is not a number gives false, and
// value is written even then.
bool number(const QString& text, uint64_t max, uint64_t& value)
{
    bool ok = false;
    value = text.toULongLong(&ok, 0); // 0x.. hexadecimal, otherwise decimal
    return ok && value <= max;
}

// Bounds by the target's own type, so "300" into a uint8_t fails and leaves the target as it was.
template <class T>
bool numberInto(const QString& text, T& target)
{
    uint64_t value = 0;
    if (!number(text, std::numeric_limits<T>::max(), value))
        return false;
    target = static_cast<T>(value);
    return true;
}

// Accepts exactly two dot-separated byte values: "2.5" sets 2 and 5, while "2", "2.5.1" or "2.300"
// fail and leave the profile unchanged.
bool version(const QString& text, DeviceProfile& profile)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    uint8_t hi = 0;
    uint8_t lo = 0;
    if (parts.size() != 2 || !numberInto(parts[0], hi) || !numberInto(parts[1], lo))
        return false;
    profile.verHi = hi;
    profile.verLo = lo;
    return true;
}

bool build(const QString& text, DeviceProfile& profile)
{
    // The word none clears both the kind and the number.
    if (text == QStringLiteral("none")) {
        profile.buildKind = 0;
        profile.build = 0;
        return true;
    }
    // Otherwise a kind letter a, b or c followed by at least one character of number, so "b3"
    // gives kind 'b' and build 3.
    if (text.size() < 2 || !QStringLiteral("abc").contains(text[0]))
        return false;
    profile.buildKind = text[0].toLatin1();
    return numberInto(text.mid(1), profile.build);
}

bool flash(const QString& text, Request& r)
{
    // Pelkor sizes map to the two size bits of config_lo; "32" sets neither.
    static const std::map<QString, uint8_t> pelkorBits = {
        {QStringLiteral("32"), 0}, {QStringLiteral("64"), ConfigLo64Mbit}, {QStringLiteral("128"), ConfigLo128Mbit}};
    static const std::map<QString, uint32_t> ftdiPages = {{QStringLiteral("24FC256"), 1024}, {QStringLiteral("24FC512"), 2048}};
    if (const auto bits = pelkorBits.find(text); bits != pelkorBits.end()) {
        // Only the two size bits are replaced, so BLE and any other config_lo bits set before
        // survive.
        r.profile.configLo = static_cast<uint8_t>((r.profile.configLo & ~(ConfigLo64Mbit | ConfigLo128Mbit)) | bits->second);
        return true;
    }
    // FTDI flash chip names set the page count instead.
    if (const auto pages = ftdiPages.find(text); pages != ftdiPages.end()) {
        r.profile.ftdiFlashPages = pages->second;
        return true;
    }
    return false;
}

bool model(const QString& text, Request& r)
{
    static const std::map<QString, std::pair<AdapterKind, FirmwareVersion>> models = {
        {QStringLiteral("1"), {AdapterKind::Ftdi, {0, 9}}},
        {QStringLiteral("2"), {AdapterKind::Ftdi, {1, 5}}},
        {QStringLiteral("3"), {AdapterKind::Maker, {3, 1}}},
    };
    const auto found = models.find(text);
    if (found == models.end())
        return false;
    // A model implies the Vigilnav family and its adapter; its version goes to Request and is
    // applied after the scan.
    r.options.family = Family::Vigilnav;
    r.options.adapter = found->second.first;
    r.modelVersion = found->second.second;
    return true;
}

bool lastPosition(const QString& text, DeviceTime& time)
{
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Only years 1980 to 2079 fit the two-digit year below.
    if (!t.isValid() || t.date().year() < 1980 || t.date().year() > 2079)
        return false;
    const int year = t.date().year();
    // Years below 2000 count from 1900 and the rest from 2000: 1995 stores 95 and 2005 stores 5,
    // so the ranges 80-99 and 0-79 never overlap.
    time = {static_cast<uint8_t>(year < 2000 ? year - 1900 : year - 2000),
            static_cast<uint8_t>(t.date().month()),
            static_cast<uint8_t>(t.date().day()),
            static_cast<uint8_t>(t.time().hour()),
            static_cast<uint8_t>(t.time().minute()),
            static_cast<uint8_t>(t.time().second())};
    return true;
}

using Flag = std::function<void(Request&)>;
using Valued = std::function<bool(const QString&, Request&)>;

const std::map<QString, Flag>& flags()
{
    // Options without a value, each applied by a handler; the table is built once on first use.
    static const std::map<QString, Flag> table = {
        {QStringLiteral("--ftdi"), [](Request& r) { r.options.adapter = AdapterKind::Ftdi; }},
        {QStringLiteral("--logger"), [](Request& r) {
             // A logger sets both the Pelkor software bit and the Vigilnav hardware bit, whichever
             // family is chosen, and marks Request for the firmware check.
             r.logger = true;
             r.profile.softwareConfig |= SoftwareLogger;
             r.profile.hardware |= HardWareLogger;
         }},
        {QStringLiteral("--cam"), [](Request& r) { r.profile.softwareConfig |= SoftwareCam; }},
        {QStringLiteral("--paystation"), [](Request& r) { r.profile.softwareConfig |= SoftwarePayStation; }},
        {QStringLiteral("--gprs"), [](Request& r) { r.profile.configHi |= ConfigHiGPRS; }},
        {QStringLiteral("--wifi-ble"), [](Request& r) {
             r.profile.configHi |= ConfigHiWiFi;
             r.profile.configLo |= ConfigLoBLE;
         }},
        {QStringLiteral("--corrupt-eeprom"), [](Request& r) { r.profile.corruptEeprom = true; }},
        {QStringLiteral("--refuse-attach"), [](Request& r) { r.profile.refuseAttach = true; }},
    };
    return table;
}

const std::map<QString, Valued>& valued()
{
    // Options that take the next argument; each handler returns false on a bad value, which aborts
    // the whole parse.
    static const std::map<QString, Valued> table = {
        {QStringLiteral("--model"), model},
        {QStringLiteral("--flash"), flash},
        {QStringLiteral("--version"), [](const QString& v, Request& r) { return version(v, r.profile); }},
        {QStringLiteral("--build"), [](const QString& v, Request& r) { return build(v, r.profile); }},
        {QStringLiteral("--hw"), [](const QString& v, Request& r) {
             uint8_t hw = 0;
             if (!numberInto(v, hw))
                 return false;
             r.profile.hwVer = hw;
             // The logger bit survives in hardware and the rest becomes the hardware version, so
             // with --logger, --hw 3 gives 0x43 in either order.
             r.profile.hardware = static_cast<uint8_t>((r.profile.hardware & HardWareLogger) | hw);
             return true;
         }},
        {QStringLiteral("--config-hi"), [](const QString& v, Request& r) { return numberInto(v, r.profile.configHi); }},
        {QStringLiteral("--config-lo"), [](const QString& v, Request& r) { return numberInto(v, r.profile.configLo); }},
        {QStringLiteral("--software-config"), [](const QString& v, Request& r) { return numberInto(v, r.profile.softwareConfig); }},
        {QStringLiteral("--serial"), [](const QString& v, Request& r) {
             if (!numberInto(v, r.profile.serial))
                 return false;
             // The check number takes the low 32 bits of the serial: 0x100000005 gives 5.
             r.profile.checkNum = static_cast<uint32_t>(r.profile.serial);
             return true;
         }},
        {QStringLiteral("--baud"), [](const QString& v, Request& r) {
             // Only these two exact strings; "09600" or "0x2580" are refused.
             if (v != QStringLiteral("9600") && v != QStringLiteral("4800"))
                 return false;
             r.profile.ftdiBaud = v.toUInt();
             return true;
         }},
        {QStringLiteral("--log-count"), [](const QString& v, Request& r) {
             r.logCountGiven = true;
             return numberInto(v, r.profile.logCount);
         }},
        {QStringLiteral("--log"), [](const QString& v, Request& r) {
             // An unknown name still sets the logger bits but returns false, so the parse fails.
             r.profile.driveLog = DriveLogKindNamed(v);
             r.logger = true;
             r.profile.softwareConfig |= SoftwareLogger;
             r.profile.hardware |= HardWareLogger;
             return r.profile.driveLog.has_value();
         }},
        {QStringLiteral("--log-pin"), [](const QString& v, Request& r) {
             uint16_t pin = 0;
             // The PIN is limited to four decimal digits, 0 to 9999.
             if (!numberInto(v, pin) || pin > 9999)
                 return false;
             r.profile.logPin = pin;
             return true;
         }},
        {QStringLiteral("--last-position"), [](const QString& v, Request& r) { return lastPosition(v, r.profile.lastPosition); }},
        {QStringLiteral("--slow"), [](const QString& v, Request& r) {
             uint16_t ms = 0;
             if (!numberInto(v, ms))
                 return false;
             r.profile.answerDelay = std::chrono::milliseconds(ms);
             return true;
         }},
    };
    return table;
}

} // namespace

bool TakeProfileOptions(QStringList& args, EmulatorOptions& options, DeviceProfile& profile, QString& error)
{
    Request request{options, profile, std::nullopt, false, false};
    QStringList rest;
    // Flags use one argument and valued options two; anything else is kept in rest in its original
    // order.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        if (const auto flag = flags().find(option); flag != flags().end()) {
            flag->second(request);
        } else if (const auto withValue = valued().find(option); withValue != valued().end()) {
            // A valued option as the last argument has no value and fails; the error then names
            // only the option.
            if (i + 1 >= args.size() || !withValue->second(args[i + 1], request)) {
                error = QStringLiteral("ogiltigt val: ") + option + (i + 1 < args.size() ? QLatin1Char(' ') + args[i + 1] : QString());
                return false;
            }
            ++i;
        } else {
            rest << option;
        }
    }
    // The model's version applies only when --version left verHi unset, so --model 1 --version 2.5
    // keeps 2.5.
    if (request.modelVersion && !profile.verHi) {
        profile.verHi = request.modelVersion->hi;
        profile.verLo = request.modelVersion->lo;
    }
    // The firmware check uses the final family and version, falling back to the default version
    // for the family and adapter.
    if (request.logger && options.family == Family::Vigilnav) {
        // Older Vigilnav firmware keeps no EEPROM, and so nowhere to say where a drive log lies.
        const FirmwareVersion fallback = DefaultVersion(options.family, options.adapter);
        const uint8_t hi = profile.verHi.value_or(fallback.hi);
        const uint8_t lo = profile.verLo.value_or(fallback.lo);
        // Versions below 2.5 are rejected: --model 2 with its 1.5 fails, while 2.5 and 3.1 pass.
        if (hi < 2 || (hi == 2 && lo < 5)) {
            error = QStringLiteral("en Vigilnav med firmware %1.%2 (modell 1 och 2) har ingen körjournal; "
                                   "--logger och --log kräver firmware 2.5 eller senare, till exempel --model 3")
                        .arg(hi)
                        .arg(lo);
            // On any failure args is left as given, though options and profile may already hold
            // values from earlier options.
            return false;
        }
    }
    // An explicit --log-count, even 0, is kept; without it a logger gets 12 entries.
    if (request.logger && !request.logCountGiven)
        profile.logCount = DefaultLogEntries;
    args = rest;
    return true;
}

// Returns a static string literal describing the options above, in Swedish.
const char* ProfileOptionsHelp()
{
    return "Enhetens slag:\n"
           "  --model 1|2|3           Vigilnav modell 1 och 2 (bakom FTDI, version 0.9 och 1.5) eller 3\n"
           "                          (tillverkarens gränssnitt, version 3.1); väljer --family vigilnav\n"
           "  --ftdi                  samma som --adapter ftdi\n"
           "  --flash 32|64|128       Pelkors flashminne i Mbit (128: 512 byte eeprom)\n"
           "  --flash 24FC256|24FC512 flashkretsen i en äldre Vigilnav bakom FTDI (standard 24FC512)\n"
           "  --version X.Y           programvaruversion (standard Pelkor 2.1, Vigilnav 3.1 / 2.5 med FTDI)\n"
           "  --build KN|none         Pelkors byggtyp a (alfa), b (beta), c (release) och nummer, t.ex. b3\n"
           "  --hw N                  hårdvaruversion (Pelkor HW_Ver, Vigilnav HardWare)\n"
           "  --config-hi N           Pelkors config_hi (bit 5 WiFi, bit 6 GPRS)\n"
           "  --config-lo N           Pelkors config_lo (bit 0 64 Mbit, bit 1 128 Mbit, bit 4 BLE)\n"
           "  --software-config N     Pelkors software_config (bit 1 kameror, bit 2 logger, bit 3 betalstation)\n"
           "  --logger                körjournal (Pelkor software_config bit 2, Vigilnav HardWare bit 6)\n"
           "  --cam                   egna kamerapositioner (Pelkor)\n"
           "  --paystation            betalstation (Pelkor)\n"
           "  --gprs                  GPRS-modul (Pelkor)\n"
           "  --wifi-ble              WiFi- och BLE-modul (Pelkor)\n"
           "  --serial N              serienummer (Pelkor 64 bitar, Vigilnav 32 bitar; 0x.. för hex)\n"
           "  --baud 9600|4800        den enda hastighet en äldre Vigilnav bakom FTDI svarar på\n"
           "  --log-count N           antal poster i körjournalen (med --logger standard 12)\n"
           "  --last-position \"ÅÅÅÅ-MM-DD tt:mm:ss\"  tid för senaste position\n"
           "  --log resor|fel|veckoskifte|mars2060  en genererad körjournal (med --logger): två veckors\n"
           "                          resor med betalstationer, implausibla poster emellan, hälften\n"
           "                          daterade 1024 veckor för tidigt, eller mars 2061 (datumfelet);\n"
           "                          formatet följer enheten (Pelkor 128 Mbit 22 byte, annars 19, Vigilnav 30)\n"
           "  --log-pin N             Pelkor: körjournalen listas bara med pinkoden N (0-9999)\n"
           "Fel att öva på:\n"
           "  --corrupt-eeprom        eepromets kontrollsummor stämmer inte\n"
           "  --refuse-attach         enheten svarar inte på anslutningskommandot\n"
           "  --slow MS               varje svar dröjer MS millisekunder\n";
}

} // namespace devicesim
