/*
 * Drives the Pelkor settings form from a fixed table of controls, one per editor id, each pairing
 * what the form shows with a function that reads its value from the EEPROM image and one that
 * writes it back. The editor keeps one double per control. UpdateFormWithSettings fills these
 * values from an image and from the device's capabilities, and UpdatePelkorEEWithSettings writes
 * them all into an image. Pages, Present, Enabled, ReadOnly and Governed tell the form what to
 * show and what to lock, and SaveRefusal hands the current values to SaveRuleRefusal to decide
 * whether saving may go on. The receiver's serial rate and update interval leave through
 * Wanted_GpsBaud and Wanted_GpsRate, not through the image.
 */
#include "settings/PelkorSettingsEditor.h"

#include "settings/ColourScheme.h"
#include "records/EepromTables.h"
#include "settings/SettingsUnits.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

using Values = std::vector<double>;
using Load = std::function<double(const EEPROM_data&)>;
using Save = std::function<void(EEPROM_data&, double value, const Values& all)>;

// One row of the form: what the front end shows, how its value is read from an image, and how it
// is written back. An empty load marks a control whose value comes from the device rather than the
// image. save receives every control's value, so one control can write fields that other controls
// only display.
struct Control {
    ControlInfo info;
    Load load;
    Save save;
};

// Page titles. Pages lists them in display order, and Present matches a control's page against
// them by text.
const QString General = QStringLiteral("Generellt");
const QString Isa = QStringLiteral("ISA");
const QString Camera = QStringLiteral("Kameravarning");
const QString Sounds = QStringLiteral("Ljudinställningar");
const QString Logbook = QStringLiteral("Körjournal");
const QString WiFiPage = QStringLiteral("WiFi");
const QString Gnss = QStringLiteral("GPS/GNSS");

// Labels of the ten own-scheme rows, one per speed-limit band. Row i labels SpeedLimits[i] and the
// i-th speeding-sound suppression bit.
const QStringList RowNames{QStringLiteral("30 och under"), QStringLiteral("40"), QStringLiteral("50"),
                           QStringLiteral("60"),           QStringLiteral("70"), QStringLiteral("80"),
                           QStringLiteral("90"),           QStringLiteral("100"), QStringLiteral("110"),
                           QStringLiteral("120 och över")};
// The five serial-rate choices. A choice's index is what the GPS and WiFi rate controls hold, what
// gps_baud and wifi_baud store, and the index into AllowedBaud and SerialRates.
const QStringList RateItems{QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                            QStringLiteral("57600"), QStringLiteral("115200")};

// Turns a range of UTF-8 C strings into display items in the same order, so an item's index equals
// its position in the table.
QStringList Names(const auto& table)
{
    QStringList names;
    for (const char* name : table)
        names << QString::fromUtf8(name);
    return names;
}


// A checkbox over one flag bit. With inverted set, the box shows the opposite of the bit: for
// GnssOffInSleep a ticked box clears GnssOnInSleep, and a cleared bit loads as 1.
template <class F>
Control Check(const QString& page, const QString& name, F EEPROM_data::*field, FlagBit bit, bool inverted = false)
{
    return {{page, name, ControlKind::Check},
            [=](const EEPROM_data& ee) { return double((ee.*field).Get(bit) != inverted); },
            [=](EEPROM_data& ee, double v, const Values&) { (ee.*field).Set(bit, (v != 0) != inverted); }};
}

// A choice over a multi-bit flag group. The item index is stored directly as the group's value, so
// the items must follow the order of the values the group holds.
template <class F>
Control Group(const QString& page, const QString& name, ControlKind kind, const QStringList& items, F EEPROM_data::*field,
              FlagGroup group)
{
    return {{page, name, kind, 0, 1, 1, 0, items},
            [=](const EEPROM_data& ee) { return double((ee.*field).Get(group)); },
            [=](EEPROM_data& ee, double v, const Values&) { (ee.*field).Set(group, unsigned(v)); }};
}

// A choice whose item index is the whole byte field, written through EditorByte.
Control ByteChoice(const QString& page, const QString& name, ControlKind kind, const QStringList& items,
                   uint8_t EEPROM_data::*field)
{
    return {{page, name, kind, 0, 1, 1, 0, items},
            [=](const EEPROM_data& ee) { return double(ee.*field); },
            [=](EEPROM_data& ee, double v, const Values&) { ee.*field = EditorByte(v); }};
}

// A numeric spin over a byte field. UpdateFormWithSettings clamps the loaded byte to min and max,
// so a CamSeconds byte of 0 is shown as 1.
Control ByteSpin(const QString& page, const QString& name, double min, double max, uint8_t EEPROM_data::*field)
{
    return {{page, name, ControlKind::Spin, min, max},
            [=](const EEPROM_data& ee) { return double(ee.*field); },
            [=](EEPROM_data& ee, double v, const Values&) { ee.*field = EditorByte(v); }};
}

// A spin shown in milliseconds over a byte that holds the delay in device units. Load converts
// with DelayTicksToMs and save converts back with MsToDelayTicks.
Control DelaySpin(const QString& page, const QString& name, double min, double max, uint8_t EEPROM_data::*field)
{
    return {{page, name, ControlKind::Spin, min, max},
            [=](const EEPROM_data& ee) { return double(DelayTicksToMs(ee.*field)); },
            [=](EEPROM_data& ee, double v, const Values&) { ee.*field = MsToDelayTicks(v); }};
}

// Loaded from the device's capabilities rather than the image; see UpdateFormWithSettings.
Control Unloaded(ControlInfo info, Save save)
{
    // Has no load, so UpdateFormWithSettings skips it in its loop and sets the value from the
    // device afterwards.
    return {std::move(info), {}, std::move(save)};
}

// Whether own-scheme row 0..9 has its speeding sound silenced. Rows 0 to 7 are bits 0 to 7 of
// flags6, and rows 8 and 9 are bits 0 and 1 of flags7.
bool SuppressionBit(const EEPROM_data& ee, int row)
{
    return row < 8 ? (ee.flags6.Data >> row) & 1u : ee.flags7.Get(FlagBit{uint8_t(row - 8)});
}

// Saving the scheme radio also writes the ten own-scheme rows, which have no save of their own. A
// preset writes its thresholds through ApplyColourScheme and clears every suppression bit so that
// all rows play their speeding sound, which is what Governed shows for those rows.
void SaveScheme(EEPROM_data& ee, double v, const Values& all)
{
    const auto scheme = ColourScheme(int(v));
    if (scheme != ColourScheme::Own) {
        ApplyColourScheme(ee, scheme);
        ee.flags6.Data = 0;
        ee.flags7.Set(FLAGS7_TYPE::SpeedingSuppression, 0);
        return;
    }
    // Own scheme: each row's yellow and red thresholds and its sound box are read from the full
    // value vector, at the row's offset in each of the three blocks of ten.
    for (int row = 0; row < 10; ++row) {
        // Thresholds are rounded with RoundHalfEven and clamped to -120..120 before the int8 cast,
        // so -130 is stored as -120.
        const auto sign = [](double x) { return int8_t(std::clamp(RoundHalfEven(x), -120.0, 120.0)); };
        ee.SpeedLimits[row].Yellow = sign(all[size_t(PelkorSettingsEditor::OwnYellow0 + row)]);
        ee.SpeedLimits[row].Red = sign(all[size_t(PelkorSettingsEditor::OwnRed0 + row)]);
        // A cleared sound box (0) sets the row's suppression bit, the reverse of SuppressionBit's
        // load, which turns an unset bit into 1.
        const bool silent = all[size_t(PelkorSettingsEditor::OwnSound0 + row)] == 0;
        if (row < 8)
            ee.flags6.Set(FlagBit{uint8_t(row)}, silent);
        else
            ee.flags7.Set(FlagBit{uint8_t(row - 8)}, silent);
    }
}

std::vector<Control> BuildControls()
{
    using E = EEPROM_data;
    using P = PelkorSettingsEditor;
    // Sized by ControlCount and filled by id, so a control's index here is its editor id. Every
    // slot needs a save, because UpdatePelkorEEWithSettings calls save without checking that it is
    // set.
    std::vector<Control> c(P::ControlCount);
    c[P::DisplayMode] = ByteChoice(General, QStringLiteral("Visningsläge"), ControlKind::Choice,
                                   {QStringLiteral("Släckt (punkten lyser enligt valt färgschema) [OFF]"),
                                    QStringLiteral("Fordonets hastighet [SPE]"), QStringLiteral("Kompassriktning [BER]"),
                                    QStringLiteral("Antal satelliter med mätbar signalstyrka [SAT]"),
                                    QStringLiteral("Alittude (höjd över havet) meter/kilometer [ALT]"),
                                    QStringLiteral("Trippmätare [TR]"), QStringLiteral("Fordonets Batterispänning [BAT]"),
                                    QStringLiteral("Hastighets differens, skillnaden mellan fordonets hastighet och "
                                                   "skyltad hastighet [DIF]"),
                                    QStringLiteral("Skyltad hastighetsgräns [ISA]")},
                                   &E::DisplayMode);
    c[P::OneDecimal] = Check(General, QStringLiteral("Visa fordonets hastighet med 1 decimal om möjligt"), &E::flags,
                             FLAGS_TYPE::OneDecimal);
    c[P::HalfHourSignal] = Check(General, QStringLiteral("Hel och halvtimmes signal"), &E::flags2, FLAGS2_TYPE::HalfHourSignal);
    c[P::FixSignal] = Check(General, QStringLiteral("Signal vid fix och förlust av fix"), &E::flags2, FLAGS2_TYPE::FixSignal);
    c[P::SlopeAdjust] = Check(General, QStringLiteral("Justera hastigheten efter vägens lutning"), &E::flags5,
                              FLAGS5_TYPE::SlopeAdjust);
    c[P::AltitudeSlope] = Check(General, QStringLiteral("Visa växelvis lutning på vägen i visningsläge altitude"),
                                &E::flags5, FLAGS5_TYPE::AltitudeSlopeToggle);
    c[P::GnssOffInSleep] = Check(General, QStringLiteral("Stäng av GPS/GNSS modul i viloläge"), &E::flags7,
                                 FLAGS7_TYPE::GnssOnInSleep, true);
    c[P::Dim5V] = Check(General, QStringLiteral("Tillåt ljusreglering av displayen vid 5V drift"), &E::flags7,
                        FLAGS7_TYPE::Dim5V);
    // Radio item 0 is Low. Loading maps a set LowVolume flag to 0, and saving sets the flag only
    // for 0.
    c[P::Volume] = {{General, QStringLiteral("Ljudvolym"), ControlKind::Radio, 0, 1, 1, 0,
                     {QStringLiteral("Låg"), QStringLiteral("Hög")}},
                    [](const E& ee) { return ee.flags.Get(FLAGS_TYPE::LowVolume) ? 0.0 : 1.0; },
                    [](E& ee, double v, const Values&) { ee.flags.Set(FLAGS_TYPE::LowVolume, v == 0); }};
    // Item 4 is minutes per kilometre, and saving it also sets OneDecimal. Governed pins
    // OneDecimal to 1 for the same unit, so the form shows what is written.
    c[P::SpeedUnit] = {{General, QStringLiteral("Hastighets enhet"), ControlKind::Choice, 0, 1, 1, 0,
                        {QStringLiteral("km/t"), QStringLiteral("m/s"), QStringLiteral("knop"), QStringLiteral("mph"),
                         QStringLiteral("minuter / kilometer"), QStringLiteral("sekunder / kilometer")}},
                       [](const E& ee) { return double(ee.SpeedDistanceUnit.Get(SPEEDDISTANCE_TYPE::SpeedUnit)); },
                       [](E& ee, double v, const Values&) {
                           ee.SpeedDistanceUnit.Set(SPEEDDISTANCE_TYPE::SpeedUnit, unsigned(v));
                           // Minutes per kilometre is only shown with its decimal.
                           if (int(v) == 4)
                               ee.flags.Set(FLAGS_TYPE::OneDecimal, true);
                       }};
    c[P::DistanceUnit] = Group(General, QStringLiteral("Avstånds enhet"), ControlKind::Choice,
                               {QStringLiteral("km / meter"), QStringLiteral("Nautisk mil"), QStringLiteral("yards"),
                                QStringLiteral("miles")},
                               &E::SpeedDistanceUnit, SPEEDDISTANCE_TYPE::DistanceUnit);
    c[P::NmeaOutput] = Group(General, QStringLiteral("Sändning av NMEA gps/gnss data på USB porten"), ControlKind::Choice,
                             {QStringLiteral("Alltid på"), QStringLiteral("Alltid av"),
                              QStringLiteral("Starta vid inkommande NMEA kommando"),
                              QStringLiteral("Starta vid inkommande NMEA kommando eller byte till 4800bps")},
                             &E::flags4, FLAGS4_TYPE::NmeaOutput);
    // Labels for display modes 0 to 7. Mode n is hidden by bit n of flags3, while the ISA mode is
    // hidden by its own flag in flags4.
    const QStringList hidden{QStringLiteral("Dölj visningsläge \"OFF\""),
                             QStringLiteral("Dölj visningsläge, Hastighet (SPE)"),
                             QStringLiteral("Dölj visningsläge, Kompassriktning (BER)"),
                             QStringLiteral("Dölj visningsläge, Antal satelliter (SAT)"),
                             QStringLiteral("Dölj visningsläge, Höjd över havet (ALT)"),
                             QStringLiteral("Dölj visningsläge, Trippmätare (TRI)"),
                             QStringLiteral("Dölj visningsläge, Batterispänning (BAT)"),
                             QStringLiteral("Dölj visningsläge, Hastighetsdifferens (DIF)")};
    for (int mode = 0; mode < 8; ++mode)
        c[P::HideMode0 + mode] = Check(General, hidden[mode], &E::flags3, FlagBit{uint8_t(mode)});
    c[P::HideIsa] = Check(General, QStringLiteral("Dölj visningsläge, Aktuell hastighetsgräns (ISA)"), &E::flags4,
                          FLAGS4_TYPE::HideIsa);

    // The radio loads as the ColourScheme that RecogniseColourScheme finds in the image. Its save,
    // SaveScheme, is the only save that writes the own-scheme rows.
    c[P::Scheme] = {{Isa, QStringLiteral("Färgschema"), ControlKind::Radio, 0, 1, 1, 0,
                     {QStringLiteral("Ekonomisk, Grönt=Hastighetsgräns minus 5km/t, Gult=Inom hastighetsgräns, "
                                     "Rött=Över hastighetsgräns"),
                      QStringLiteral("Standard, Grönt=Inom hastighetsgräns, Gult=Upp till 6km/ över, Rött=Böter/Körkort"),
                      QStringLiteral("Sport, Grönt=Upp till 6km/t över, Gult=Böter, Rött=körkort"),
                      QStringLiteral("Egen inställning")}},
                    [](const E& ee) { return double(int(RecogniseColourScheme(ee))); },
                    SaveScheme};
    // Shows whether Look_A_Head is set, but always saves 0 whatever the value. ReadOnly, Enabled
    // and Governed keep the form consistent with this.
    c[P::LookAhead] = {{Isa, QStringLiteral("Se framåt, beräknar fordonets kommande position för att snabbare informera "
                                            "om hastighetsändringar"),
                        ControlKind::Check},
                       [](const E& ee) { return double(ee.Look_A_Head != 0); },
                       [](E& ee, double, const Values&) { ee.Look_A_Head = 0; }};
    c[P::AlwaysShowNewLimit] = Check(Isa, QStringLiteral("Visa alltid ny hastighetsgräns på displayen oavsett "
                                                         "visningsläge, ange hur länge det skall visas i millisekunder"),
                                     &E::flags4, FLAGS4_TYPE::AlwaysShowNewLimit);
    // The range is in milliseconds, and a loaded value outside it is clamped.
    c[P::NewLimitMs] = DelaySpin(Isa, QStringLiteral("Tid som ny hastighetsgräns visas (ms)"), 100, 10000,
                                 &E::NewIsaSpeedDisplayDelay);
    c[P::NewLimitColour] = Group(Isa, QStringLiteral("Ange färg som hastighetsgränsen skall visas i"), ControlKind::Choice,
                                 {QStringLiteral("Röd"), QStringLiteral("Grön"), QStringLiteral("Gul"),
                                  QStringLiteral("Följ färgschema")},
                                 &E::flags5, FLAGS5_TYPE::NewLimitColour);
    c[P::ToggleLimit] = Check(Isa, QStringLiteral("Visa växelvis hastighetsgräns om du kör för fort och har visningsläge "
                                                  "hastighet [SPE], ange tid i millisekunder för på/av tid"),
                              &E::flags4, FLAGS4_TYPE::ToggleLimitWhenSpeeding);
    c[P::ToggleOnMs] = DelaySpin(Isa, QStringLiteral("På-tid växelvis hastighetsgräns (ms)"), 100, 6000,
                                 &E::IsaOverSpeedToggleDelay);
    c[P::ToggleOffMs] = DelaySpin(Isa, QStringLiteral("Av-tid växelvis hastighetsgräns (ms)"), 100, 10000,
                                  &E::ShowNormalToggleDelay);
    c[P::EconomicSound] = Check(Isa, QStringLiteral("Aktivera ljudsignal vid kommande hastighetssänkning, för mer "
                                                    "ekonomisk körning"),
                                &E::flags, FLAGS_TYPE::EconomicSound);
    c[P::YellowReminder] = Check(Isa, QStringLiteral("Ge ljudsignal vid gul display för att sänka hastigheten. Ange "
                                                     "intervall i millisekunder"),
                                 &E::flags4, FLAGS4_TYPE::YellowReminder);
    c[P::YellowMs] = DelaySpin(Isa, QStringLiteral("Intervall vid gul display (ms)"), 1000, 10000, &E::YellowBeepDelay);
    c[P::RedReminder] = Check(Isa, QStringLiteral("Ge ljudsignal vid röd display för att sänka hastigheten. Ange "
                                                  "intervall i millisekunder"),
                              &E::flags2, FLAGS2_TYPE::RedReminder);
    c[P::RedMs] = DelaySpin(Isa, QStringLiteral("Intervall vid röd display (ms)"), 1000, 10000, &E::RedBeepDelay);
    c[P::GreenToYellowSound] = Check(Isa, QStringLiteral("Ge ljudsignal när displayen byter färg från grönt till gult"),
                                     &E::flags7, FLAGS7_TYPE::GreenToYellowSound);
    c[P::ToRedSound] = Check(Isa, QStringLiteral("Ge ljudsignal när displayen byter färg till rött"), &E::flags7,
                             FLAGS7_TYPE::ToRedSound);
    c[P::MaxSpeed] = ByteSpin(Isa, QStringLiteral("Ange fordonets högsta tillåtna hastighet i km/t. 0=Ingen övre "
                                                  "hastighetsgräns, 80=För släp eller tung lastbil"),
                              0, 255, &E::MaxSpeed);
    c[P::DownBeep] = Group(Isa, QStringLiteral("Ned pip, ljud som spelas när hastigheten sänks på vägen"), ControlKind::Radio,
                           {QStringLiteral("Tyst"), QStringLiteral("Ljudsignal bara när man kör för fort"),
                            QStringLiteral("Alltid")},
                           &E::flags, FLAGS_TYPE::DownBeep);
    c[P::UpBeep] = Group(Isa, QStringLiteral("Upp pip, ljud som spelas när hastigheten höjs på vägen"), ControlKind::Radio,
                         {QStringLiteral("Tyst"),
                          QStringLiteral("Endast när man kan höja hastigheten utan att köra för fort"),
                          QStringLiteral("Alltid")},
                         &E::flags, FLAGS_TYPE::UpBeep);

    c[P::CamDisplay] = Group(Camera, QStringLiteral("Vad som skall visas på displayen när du är nära en fartkamera"),
                             ControlKind::Radio,
                             {QStringLiteral("Avstånd"), QStringLiteral("Växelvis Avstånd / Hastighetsdifferens"),
                              QStringLiteral("Din hastighet"), QStringLiteral("Växelvis din hastighet / Hastighetsdifferens"),
                              QStringLiteral("Hastighetsgräns"),
                              QStringLiteral("Växelvis hastighetsgräns / Hastighetsdifferens"),
                              QStringLiteral("Alltid hastighetsdifferens mot kameran, Färg: Rött = Sänk fasten, Grönt = OK"),
                              QStringLiteral("Visa växelvis hastighetsgräns endast vid fortkörning, annars visa enligt "
                                             "valt visningsläge")},
                             &E::flags2, FLAGS2_TYPE::CameraDisplay);
    c[P::CamSeconds] = ByteSpin(Camera, QStringLiteral("Antal sekunder innan du kommer till fartkameran som du vill att "
                                                       "Pelkor skall börja varna"),
                                1, 255, &E::CamSeconds);
    c[P::OverSpeed] = ByteSpin(Camera, QStringLiteral("Hastighetsmarginal, hur många km/t över tillåten hastighet innan "
                                                      "varningsljud för hög hastighet vid kameran spelas"),
                               0, 50, &E::OverSpeed);
    c[P::CamApproachSound] = Check(Camera, QStringLiteral("Ljudsignal så snart du närmar dig en fartkamera i din "
                                                          "färdriktning"),
                                   &E::flags2, FLAGS2_TYPE::CamApproachSound);
    c[P::CamSpeedingSound] = Check(Camera, QStringLiteral("Ljudsignal när du kör för fort vid en fartkamera"), &E::flags2,
                                   FLAGS2_TYPE::CamSpeedingSound);
    c[P::CamEverySecond] = Check(Camera, QStringLiteral("Ge alltid varningsljud varje sekund vid fortkörning och inte i "
                                                        "intervall som blir tätare ju närmare fartkameran du kommer"),
                                 &E::flags4, FLAGS4_TYPE::CamWarnEverySecond);
    c[P::SilentWarning] = Check(Camera, QStringLiteral("Tyst varning, inga ljud om hastigheten ej överskrids vid "
                                                       "fartkamera"),
                                &E::flags4, FLAGS4_TYPE::SilentWarning);
    c[P::FlashingCamWarning] = Check(Camera, QStringLiteral("Blinkande display vid fartkameravarning för ökad "
                                                            "uppmärksamhet"),
                                     &E::flags5, FLAGS5_TYPE::FlashingCamWarning);

    // Every sound control offers the same list. The item index is the sound number stored in the
    // byte and the number PlaySound accepts.
    const QStringList sounds = Names(SoundNames);
    const std::pair<const char*, uint8_t E::*> soundBytes[] = {
        {"Välj ljud som skall spelas när du närmar dig en fartkamera", &E::SpeedCamSound},
        {"Välj ljud som skall spelas om du kör för fort vid en fartkamera", &E::SpeedCamSpeedSound},
        {"Välj ljud som skall spelas vid ny lägre ISA hastighet", &E::NewSpeedLower},
        {"Välj ljud som skall spelas vid ny högre ISA hastighet", &E::NewSpeedFaster},
        {"Välj ljud som skall spelas om du kör för fort och färgschemat ger gul display", &E::YellowSound},
        {"Välj ljud som skall spelas om du kör för fort och färgschemat ger röd display", &E::RedSound},
    };
    // The six sound controls take consecutive ids from SpeedCamSound in the order of soundBytes,
    // so that table must follow the id order.
    for (int i = 0; i < 6; ++i)
        c[P::SpeedCamSound + i] =
            ByteChoice(Sounds, QString::fromUtf8(soundBytes[i].first), ControlKind::Choice, sounds, soundBytes[i].second);

    c[P::AddTunnel] = ByteSpin(Logbook, QStringLiteral("Tillägg i procent på körsträckan där Pelkor har varit utan "
                                                       "satellitlåsning en kortare stund, tex tunnlar eller "
                                                       "parkeringshus (default 10%)"),
                               0, 99, &E::AddTunnel);
    c[P::AddStart] = ByteSpin(Logbook, QStringLiteral("Tillägg i procent på avståndet då föregående slutpunkt används men "
                                                      "Pelkor inte hunnit få satellitlåsning sedan uppstart (default 30%)"),
                              0, 99, &E::AddStart);
    c[P::LogStopTime] = ByteSpin(Logbook, QStringLiteral("Tid i minuter som fordonet måste stå still innan en loggpunkt "
                                                         "skapas i körjournalen (default 10 minuter)"),
                                 1, 60, &E::LogStopTime);
    c[P::NoStartPointSound] = Check(Logbook, QStringLiteral("Stäng av ljudsignalen då Pelkor skapar en startpunkt i "
                                                            "körjournalen"),
                                    &E::flags5, FLAGS5_TYPE::NoStartPointSound);
    // The item index is the whole AutoLogSetting byte. Item 0 is the only mode that does not ask
    // the driver, and Enabled relies on this for the trip-type options.
    c[P::LogMode] = ByteChoice(Logbook, QStringLiteral("Loggningsfunktion"), ControlKind::Radio,
                               {QStringLiteral("Logga automatiskt resan utan att fråga, restyp väljs i efterhand av "
                                               "körjournalsprogrammet alternativt via Android/iPhone appen"),
                                QStringLiteral("Föreslå tjänsteresa, kräv bekräftelse från föraren (t)"),
                                QStringLiteral("Föreslå privatresa, kräv bekräftelse från föraren (p)"),
                                QStringLiteral("Föreslå att restyp väljs i efterhand via körjournalprogrammet eller "
                                               "appen, kräv bekräftelse från föraren (a)")},
                               &E::AutoLogSetting);
    c[P::TripTypeReminder] = Check(Logbook, QStringLiteral("Aktivera påminnelsesignal som ljuder med jämna mellanrum "
                                                           "tills du valt restyp i bilen"),
                                   &E::flags5, FLAGS5_TYPE::TripTypeReminder);
    c[P::AutoTripType] = Check(Logbook, QStringLiteral("Om föreslagen restyp ej bekräftas inom 90 sekunder så låt "
                                                       "körjournalprogrammet välja restyp istället."),
                               &E::flags5, FLAGS5_TYPE::AutoTripType);
    c[P::LogDot] = Check(Logbook, QStringLiteral("Visa en indikeringspunkt efter tredje siffran i displayen som visar att "
                                                 "körjournalen är aktiv"),
                         &E::flags8, FLAGS8_TYPE::LogIndicatorDot);
    c[P::LogNeedsPin] = Check(Logbook, QStringLiteral("Kräv pinkod för utläsning av körjournal"), &E::flags8,
                              FLAGS8_TYPE::LogNeedsPin);
    // A 16-bit field, so ByteSpin cannot serve. Saving rounds with RoundHalfEven and clamps to
    // 0..3000 before the cast, so 3500 is stored as 3000.
    c[P::MinLogMoving] = {{Logbook, QStringLiteral("Minsta avstånd i meter från startpunkten som en ny resa måsta vara "
                                                   "för att registreras som körning i körjournalen"),
                           ControlKind::Spin, 0, 3000},
                          [](const E& ee) { return double(ee.MinLogMoving); },
                          [](E& ee, double v, const Values&) {
                              ee.MinLogMoving = uint16_t(std::clamp(RoundHalfEven(v), 0.0, 3000.0));
                          }};
    // Shown in volts within 4.0 to 30.0. The stored byte is converted by TriggerVoltToVolts and
    // VoltsToTriggerVolt.
    c[P::TriggerVolt] = {{Logbook, QStringLiteral("Minsta tillåtna spänning från bilen innan loggning tillåts, sätt värdet "
                                                  "på strax över vilospänningen på batteriet när generatorn ej laddar"),
                          ControlKind::Spin, 4.0, 30.0, 0.1, 1},
                         [](const E& ee) { return TriggerVoltToVolts(ee.TriggerVolt); },
                         [](E& ee, double v, const Values&) { ee.TriggerVolt = VoltsToTriggerVolt(v); }};
    c[P::SecondsTriggerLogger] = ByteSpin(Logbook, QStringLiteral("Minsta antalet sekunder som fordonet måste vara i "
                                                                  "rörelse innan loggning startar"),
                                          5, 59, &E::SecondsTriggerLogger);

    // Its value is a RateItems index, loaded by UpdateFormWithSettings from wifi_baud. A negative
    // value leaves the stored byte untouched.
    c[P::WifiRate] = Unloaded({WiFiPage, QStringLiteral("Överföringshastighet till WiFi modulen"), ControlKind::Choice, 0,
                               1, 1, 0, RateItems},
                              [](E& ee, double v, const Values&) {
                                  if (v >= 0)
                                      ee.wifi_baud = uint8_t(v);
                              });
    // Stored into gps_baud as a RateItems index only when one is selected. The receiver's own rate
    // is computed separately as Wanted_GpsBaud.
    c[P::GpsRate] = Unloaded({Gnss, QStringLiteral("Överföringshastighet till GPS/GNSS modulen"), ControlKind::Choice, 0,
                              1, 1, 0, RateItems},
                             [](E& ee, double v, const Values&) {
                                 if (v >= 0)
                                     ee.gps_baud = uint8_t(v);
                             });
    // Writes nothing into the image. The chosen interval is used only to compute Wanted_GpsRate in
    // UpdateWanted.
    c[P::GpsUpdate] = Unloaded({Gnss, QStringLiteral("Uppdateringsfrekvens"), ControlKind::Choice, 0, 1, 1, 0,
                                {QStringLiteral("0,5Hz (2000ms)"), QStringLiteral("1Hz (1000ms)"),
                                 QStringLiteral("2Hz (500ms)"), QStringLiteral("5Hz (200ms)"),
                                 QStringLiteral("10Hz (100ms)")}},
                               [](E&, double, const Values&) {});

    // The own colour scheme is written by the scheme radio; these only hold its values.
    const Save heldOnly = [](E&, double, const Values&) {};
    // Thirty controls on the own-scheme page, three per row. Their loads read SpeedLimits and the
    // suppression bit, with the sound box loading 1 when the row is not silenced. Each save is
    // heldOnly because SaveScheme writes all of them at once from the full value vector.
    for (int row = 0; row < 10; ++row) {
        const QString label = RowNames[row];
        c[P::OwnYellow0 + row] = {{P::OwnSchemePage, QStringLiteral("Gul gräns ") + label, ControlKind::Spin, -120, 120},
                                  [row](const E& ee) { return double(ee.SpeedLimits[row].Yellow); },
                                  heldOnly};
        c[P::OwnRed0 + row] = {{P::OwnSchemePage, QStringLiteral("Röd Gräns ") + label, ControlKind::Spin, -120, 120},
                               [row](const E& ee) { return double(ee.SpeedLimits[row].Red); },
                               heldOnly};
        c[P::OwnSound0 + row] = {{P::OwnSchemePage, QStringLiteral("Fortkörningsljud ") + label, ControlKind::Check},
                                 [row](const E& ee) { return SuppressionBit(ee, row) ? 0.0 : 1.0; },
                                 heldOnly};
    }
    return c;
}

// The English keys of the JSON form; scripts rely on them, so a key never changes once given.
void GiveKeys(std::vector<Control>& c)
{
    using P = PelkorSettingsEditor;
    // Each pair binds an editor id to its JSON key. The hide-mode keys and own-scheme keys are
    // built in the loops below.
    const std::pair<int, const char*> keys[] = {
        {P::DisplayMode, "displayMode"}, {P::OneDecimal, "oneDecimal"}, {P::HalfHourSignal, "halfHourSignal"},
        {P::FixSignal, "fixSignal"}, {P::SlopeAdjust, "slopeAdjust"}, {P::AltitudeSlope, "altitudeSlope"},
        {P::GnssOffInSleep, "gnssOffInSleep"}, {P::Dim5V, "dimAt5V"}, {P::Volume, "volume"},
        {P::SpeedUnit, "speedUnit"}, {P::DistanceUnit, "distanceUnit"}, {P::NmeaOutput, "nmeaOutput"},
        {P::HideIsa, "hideIsa"}, {P::Scheme, "colourScheme"}, {P::LookAhead, "lookAhead"},
        {P::AlwaysShowNewLimit, "alwaysShowNewLimit"}, {P::NewLimitMs, "newLimitMs"},
        {P::NewLimitColour, "newLimitColour"}, {P::ToggleLimit, "toggleLimit"}, {P::ToggleOnMs, "toggleOnMs"},
        {P::ToggleOffMs, "toggleOffMs"}, {P::EconomicSound, "economicSound"}, {P::YellowReminder, "yellowReminder"},
        {P::YellowMs, "yellowReminderMs"}, {P::RedReminder, "redReminder"}, {P::RedMs, "redReminderMs"},
        {P::GreenToYellowSound, "greenToYellowSound"}, {P::ToRedSound, "toRedSound"}, {P::MaxSpeed, "maxSpeed"},
        {P::DownBeep, "downBeep"}, {P::UpBeep, "upBeep"}, {P::CamDisplay, "cameraDisplay"},
        {P::CamSeconds, "cameraSeconds"}, {P::OverSpeed, "cameraOverSpeed"},
        {P::CamApproachSound, "cameraApproachSound"}, {P::CamSpeedingSound, "cameraSpeedingSound"},
        {P::CamEverySecond, "cameraEverySecond"}, {P::SilentWarning, "silentWarning"},
        {P::FlashingCamWarning, "flashingCameraWarning"}, {P::SpeedCamSound, "soundCamera"},
        {P::SpeedCamSpeedSound, "soundCameraSpeeding"}, {P::NewSpeedLower, "soundLowerLimit"},
        {P::NewSpeedFaster, "soundHigherLimit"}, {P::YellowSound, "soundYellow"}, {P::RedSound, "soundRed"},
        {P::AddTunnel, "logTunnelPercent"}, {P::AddStart, "logStartPercent"}, {P::LogStopTime, "logStopMinutes"},
        {P::NoStartPointSound, "logNoStartPointSound"}, {P::LogMode, "logMode"},
        {P::TripTypeReminder, "logTripTypeReminder"}, {P::AutoTripType, "logAutoTripType"},
        {P::LogDot, "logIndicatorDot"}, {P::LogNeedsPin, "logNeedsPin"}, {P::MinLogMoving, "logMinMetres"},
        {P::TriggerVolt, "logMinVolts"}, {P::SecondsTriggerLogger, "logMinSeconds"}, {P::WifiRate, "wifiBaud"},
        {P::GpsRate, "gnssBaud"}, {P::GpsUpdate, "gnssUpdateRate"},
    };
    for (const auto& [id, key] : keys)
        c[size_t(id)].info.key = QLatin1String(key);
    // Hide keys come from the mode abbreviations, so mode 5 gets "hideTri".
    const char* const modes[] = {"Off", "Spe", "Ber", "Sat", "Alt", "Tri", "Bat", "Dif"};
    for (int mode = 0; mode < 8; ++mode)
        c[size_t(P::HideMode0 + mode)].info.key = QStringLiteral("hide") + QLatin1String(modes[mode]);
    // Own-scheme keys use the row's speed band: the red threshold of row 9 gets "ownRed120", while
    // its label reads "120 och över".
    const char* const rows[] = {"30", "40", "50", "60", "70", "80", "90", "100", "110", "120"};
    for (int row = 0; row < 10; ++row) {
        const QString limit = QLatin1String(rows[row]);
        c[size_t(P::OwnYellow0 + row)].info.key = QStringLiteral("ownYellow") + limit;
        c[size_t(P::OwnRed0 + row)].info.key = QStringLiteral("ownRed") + limit;
        c[size_t(P::OwnSound0 + row)].info.key = QStringLiteral("ownSpeedingSound") + limit;
    }
}

const std::vector<Control>& Controls()
{
    // Built once, on the first call, as a function-local static. Every later call, from any
    // editor, shares the same table, and the keys are set before any caller can see it.
    static const std::vector<Control> controls = [] {
        std::vector<Control> c = BuildControls();
        GiveKeys(c);
        return c;
    }();
    return controls;
}

// The index of value in table; nothing when it is not there.
template <class T, size_t N>
std::optional<int> IndexOf(const std::array<T, N>& table, T value)
{
    // A linear search that returns the first match, so a duplicated entry always maps to its lower
    // index.
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == value)
            return int(i);
    }
    return std::nullopt;
}

// The least serial rate each update interval needs: 500 ms 19200, 200 ms 38400, 100 ms 57600 bit/s.
constexpr std::array<int32_t, 5> LeastBaudForRate{0, 0, 19200, 38400, 57600};

// Low voltage, short distance and few seconds together let a parked car log trips.
bool FalseLoggingGuard(double volts, double metres, double seconds)
{
    // All three values must be low together. Raising any one past its bound passes the guard: for
    // example, 4 V, 20 m and 10 s passes.
    return volts < 5.0 && metres < 50 && seconds < 10;
}

} // namespace

// Never listed by Pages, yet Present accepts controls on this page on every device.
const QString PelkorSettingsEditor::OwnSchemePage = QStringLiteral("Eget färgschema");

// Applies the rules in a fixed order and returns the message of the first rule broken, in the
// form's language, or nothing when saving may go on. A negative index means nothing is selected,
// and that index's rate checks are skipped.
std::optional<QString> SaveRuleRefusal(const SaveRuleInput& in)
{
    if (in.wifi && in.wifiRate < 0)
        return QStringLiteral("ingen överföringshastighet till WiFi modulen är vald");
    // A selected serial rate must be one the module allows. The message names it by its RateItems
    // label.
    if (in.gpsBaud >= 0 && !in.allowedBaud[size_t(in.gpsBaud)])
        return QStringLiteral("överföringshastigheten %1 till GPS/GNSS modulen stöds inte av modulen")
            .arg(RateItems[in.gpsBaud]);
    if (in.gpsRate >= 0) {
        if (!in.allowedRate[size_t(in.gpsRate)])
            return QStringLiteral("uppdateringsfrekvensen %1 ms stöds inte av GPS/GNSS modulen").arg(GpsUpdateRates[size_t(in.gpsRate)]);
        // With no rate selected the receiver keeps the rate it runs at.
        const int32_t baud = in.gpsBaud >= 0 ? int32_t(SerialRates[size_t(in.gpsBaud)]) : in.presentBaud;
        // Example: no rate selected, receiver at 9600 bit/s, interval choice 3. The minimum is
        // 38400, so saving is refused and the message names that minimum.
        const int32_t least = LeastBaudForRate[size_t(in.gpsRate)];
        if (baud < least)
            return QStringLiteral("uppdateringsfrekvensen %1 ms kräver minst %2 bps till GPS/GNSS modulen")
                .arg(GpsUpdateRates[size_t(in.gpsRate)])
                .arg(least);
    }
    // Checked last, so any rate problem is reported before the logging guard.
    if (FalseLoggingGuard(in.volts, in.metres, in.seconds))
        return QStringLiteral("spänning under 5,0 V, avstånd under 50 m och tid under 10 s samtidigt kan ge falska "
                              "loggningar; höj något av värdena");
    return std::nullopt;
}

// Every control starts at 0, and both GPS choices start at NoSelection so that nothing is
// reconfigured before a device is read. The WiFi rate starts at index 4, the 115200 item of
// RateItems.
PelkorSettingsEditor::PelkorSettingsEditor()
{
    values.assign(ControlCount, 0);
    values[GpsRate] = NoSelection;
    values[GpsUpdate] = NoSelection;
    values[WifiRate] = 4;
}

const ControlInfo& PelkorSettingsEditor::Info(int id) const
{
    return Controls().at(size_t(id)).info;
}

// The order is the page order: General and ISA always, Camera only for camera-warning devices,
// Sounds always, Logbook only for loggers, WiFi only with a WiFi module, and GPS/GNSS last. The
// flags come from the last UpdateFormWithSettings.
QStringList PelkorSettingsEditor::Pages() const
{
    QStringList pages{General, Isa};
    if (Cam)
        pages << Camera;
    pages << Sounds;
    if (Logger)
        pages << Logbook;
    if (WiFi)
        pages << WiFiPage;
    pages << Gnss;
    return pages;
}

// Builds the page list on every call. Own-scheme controls count as present on every device.
bool PelkorSettingsEditor::Present(int id) const
{
    const QString& page = Info(id).page;
    return page == OwnSchemePage || Pages().contains(page);
}

// A dependent setting is enabled only while the control that turns it on is nonzero. LookAhead and
// EconomicSound are always disabled.
bool PelkorSettingsEditor::Enabled(int id) const
{
    const auto on = [this](int other) { return Value(other) != 0; };
    switch (id) {
    case LookAhead:
    case EconomicSound:
        return false;
    case NewLimitMs:
    case NewLimitColour:
        return on(AlwaysShowNewLimit);
    case ToggleOnMs:
    case ToggleOffMs:
        return on(ToggleLimit);
    case YellowMs:
        return on(YellowReminder);
    case RedMs:
        return on(RedReminder);
    case OverSpeed:
        return on(CamSpeedingSound);
    // The trip-type options need a logging mode that asks the driver, which means any item except
    // 0, automatic logging.
    case TripTypeReminder:
    case AutoTripType:
        return Value(LogMode) != 0;
    default:
        return true;
    }
}

// The same two controls that Enabled turns off. LookAhead is also saved as 0 whatever is shown.
bool PelkorSettingsEditor::ReadOnly(int id) const
{
    return id == LookAhead || id == EconomicSound;
}

// Returns the value a control will actually be saved with when the form's own value does not
// count, together with the reason to show.
std::optional<GovernedValue> PelkorSettingsEditor::Governed(int id) const
{
    if (id == LookAhead)
        return GovernedValue{0, QStringLiteral("sparas alltid som nej")};
    if (id == OneDecimal && int(Value(SpeedUnit)) == 4)
        return GovernedValue{1, QStringLiteral("med hastighetsenheten \"minuter / kilometer\" visas alltid en decimal")};
    // Relies on the own-scheme controls being the last ids before ControlCount, in three blocks of
    // ten starting at OwnYellow0.
    const bool own = id >= OwnYellow0 && id < ControlCount;
    const auto scheme = ColourScheme(int(Value(Scheme)));
    if (!own || scheme == ColourScheme::Own)
        return std::nullopt;
    // A preset writes its own thresholds and lets every row's speeding sound play.
    const int row = (id - OwnYellow0) % 10;
    const SpeedLimitRow preset = PresetSpeedLimits(scheme)[size_t(row)];
    // Example: under a preset, the red threshold of row 3 shows the preset's row 3 Red, and a
    // sound box always shows 1, matching the bits SaveScheme clears.
    const double saved = id < OwnRed0 ? preset.Yellow : id < OwnSound0 ? preset.Red : 1;
    return GovernedValue{saved, QStringLiteral("gäller bara färgschemat \"Egen inställning\"")};
}

// Copies the editor's current values and the receiver's present state into SaveRuleInput, so the
// rules in SaveRuleRefusal depend on nothing else.
std::optional<QString> PelkorSettingsEditor::SaveRefusal() const
{
    SaveRuleInput in;
    in.wifi = WiFi;
    in.wifiRate = int(Value(WifiRate));
    in.gpsBaud = int(Value(GpsRate));
    in.gpsRate = int(Value(GpsUpdate));
    in.presentBaud = PresentGpsBaud;
    in.allowedBaud = AllowedBaud;
    in.allowedRate = AllowedRate;
    in.volts = Value(TriggerVolt);
    in.metres = Value(MinLogMoving);
    in.seconds = Value(SecondsTriggerLogger);
    return SaveRuleRefusal(in);
}

void PelkorSettingsEditor::UpdateWanted()
{
    // When SaveAllowed() is false, the wanted values stay as they were.
    if (!SaveAllowed())
        return;
    // Nothing selected keeps what the receiver runs at: it is never reconfigured unasked.
    Wanted_GpsBaud = Value(GpsRate) >= 0 ? int32_t(SerialRates[size_t(Value(GpsRate))]) : PresentGpsBaud;
    // With no interval selected, PresentGpsRate is kept.
    Wanted_GpsRate = Value(GpsUpdate) >= 0 ? GpsUpdateRates[size_t(Value(GpsUpdate))] : PresentGpsRate;
}

// Loads the form from an image and from the receiver's present state. Call it before relying on
// the editor, since Pages, the rate checks, Guard and UpdateWanted all use what it stores.
void PelkorSettingsEditor::UpdateFormWithSettings(const EEPROM_data& image, bool cam, bool logger, bool wifi,
                                                  int32_t GpsUpdateRate, int32_t GpsBaud, const QString& GPS_Info)
{
    Cam = cam;
    Logger = logger;
    WiFi = wifi;
    GpsInfo = GPS_Info;
    PresentGpsBaud = GpsBaud;
    PresentGpsRate = GpsUpdateRate;
    // Controls without a load keep their previous value here and are set from the device further
    // down.
    for (int id = 0; id < ControlCount; ++id) {
        const Control& control = Controls()[size_t(id)];
        if (!control.load)
            continue;
        double value = control.load(image);
        // Only spins are clamped: a stored MinLogMoving of 5000 shows as 3000, while choices are
        // taken as loaded.
        if (control.info.kind == ControlKind::Spin)
            value = std::clamp(value, control.info.min, control.info.max);
        values[size_t(id)] = value;
    }
    // A guard so low that a parked car would log is shown as the values that stop it.
    if (FalseLoggingGuard(Value(TriggerVolt), image.MinLogMoving, image.SecondsTriggerLogger) &&
        image.MinLogMoving <= 49 && image.SecondsTriggerLogger <= 9) {
        // Example: 4.5 V, 20 m and 5 s show as 0 m and 30 s, which no longer trip
        // FalseLoggingGuard, so the next save writes a guard that holds. The distance and time
        // checks use the raw image fields, not the clamped values.
        values[MinLogMoving] = 0;
        values[SecondsTriggerLogger] = 30;
    }
    // Taken from the image, not from the form. Guard and RequestStandardSettings ask for the PIN
    // whenever the device had protection, even after the box is cleared.
    LogProtect = image.flags8.Get(FLAGS8_TYPE::LogNeedsPin);
    pin = image.pin;

    // With WiFi, the chosen rate is read from gps_baud when it holds an index 0..4; without WiFi,
    // from the rate the receiver reports. An unknown rate leaves GpsRate as it was, which is
    // NoSelection on a new editor.
    const std::optional<int> baud = wifi ? (image.gps_baud < 5 ? std::optional<int>(image.gps_baud) : std::nullopt)
                                         : IndexOf(SerialRates, uint32_t(GpsBaud));
    if (baud)
        values[GpsRate] = *baud;
    // An interval missing from GpsUpdateRates likewise leaves the choice unchanged.
    if (const std::optional<int> rate = IndexOf(GpsUpdateRates, GpsUpdateRate))
        values[GpsUpdate] = *rate;
    // A wifi_baud above 4 keeps the current WiFi choice, which is index 4 on a new editor.
    if (image.wifi_baud < 5)
        values[WifiRate] = image.wifi_baud;

    // The 19200 and 115200 items are offered only with a WiFi module.
    AllowedBaud = {true, wifi, true, true, wifi};
    AllowedRate.fill(true);
    // This receiver firmware cannot keep up at 57600 bit/s or report ten times a second.
    if (!wifi && GPS_Info.contains(QStringLiteral("AXN_1.10"))) {
        // Index 3 is the 57600 item of RateItems, and interval index 4 is the 10 Hz item.
        AllowedBaud[3] = false;
        AllowedRate[4] = false;
    }
    // Runs last so that the wanted rates reflect the values just loaded.
    UpdateWanted();
}

// Calls every control's save in id order, each with its own value and the full vector. Saves that
// ignore their value leave the image as it was, and SaveScheme fills in the own-scheme rows.
void PelkorSettingsEditor::UpdatePelkorEEWithSettings(EEPROM_data& image) const
{
    for (int id = 0; id < ControlCount; ++id)
        Controls()[size_t(id)].save(image, Value(id), values);
}

// Returns whether an edit may go ahead. Only clearing LogNeedsPin on an image that required the
// PIN is checked: without a VerifyPin callback the change is refused, and why receives the reason
// when it is given.
bool PelkorSettingsEditor::Guard(int id, double value, QString* why)
{
    // Removing the logbook's PIN protection needs the PIN.
    if (id != LogNeedsPin || value != 0 || !LogProtect)
        return true;
    if (VerifyPin && VerifyPin(pin))
        return true;
    if (why)
        *why = QStringLiteral("fel pinkod: kravet på pinkod för körjournalen ligger kvar");
    return false;
}

void PelkorSettingsEditor::Changed(int id)
{
    // These are the values that SaveRefusal and UpdateWanted read, so a change to any of them can
    // change the wanted receiver settings.
    if (id == GpsRate || id == GpsUpdate || id == TriggerVolt || id == MinLogMoving || id == SecondsTriggerLogger ||
        id == WifiRate)
        UpdateWanted();
}

// Restoring standard settings follows the same PIN rule as Guard. True means it was allowed, even
// when no StandardSettings callback is set.
bool PelkorSettingsEditor::RequestStandardSettings()
{
    if (LogProtect && !(VerifyPin && VerifyPin(pin)))
        return false;
    if (StandardSettings)
        StandardSettings(*this);
    return true;
}

bool PelkorSettingsEditor::PlaySound(int sound) const
{
    // False for a sound number outside SoundNames, when there is no Play callback, or when Play
    // reports failure.
    return sound >= 0 && sound < int(SoundNames.size()) && Play && Play(sound);
}
