/*
 * Holds the Vigilnav header record's settings as one double per control id. Load decodes the
 * record's config bits, model 3 bit byte and byte fields into these values, and Save writes them
 * back into the same record. Load must come first, since it sets the model and logger flag that
 * Present, Enabled, ReadOnly and the display choices depend on. Control descriptions come from a
 * static table built once. The exception is the display mode, whose choices vary by model and
 * logger and live in a per-object description that Load refreshes.
 */
#include "settings/VigilnavSettingsEditor.h"

#include "settings/SettingsUnits.h"

#include <algorithm>
#include <iterator>

namespace {

const QString Page = QStringLiteral("Inställningar");
constexpr double BrightnessStep = 2.55;

// The table is built on the first call and shared by every editor. Ids index it directly, so its
// order must match the Id enum.
const std::vector<ControlInfo>& Infos()
{
    static const std::vector<ControlInfo> infos = [] {
        using V = VigilnavSettingsEditor;
        // DisplayMode's slot keeps a default description here, because Info returns displayInfo
        // for that id; only its key is filled in below.
        std::vector<ControlInfo> i(V::ControlCount);
        const auto check = [](const char* name) { return ControlInfo{Page, QString::fromUtf8(name), ControlKind::Check}; };
        i[V::SoundsOn] = check("Aktivera ljudsignaler");
        i[V::SpeedingSoundOn] = check("Aktivera ljudsignal vid fortkörning");
        i[V::ShowSpeed] = check("Visa hastighet istället för avstånd när du närmar dig en position");
        i[V::IgnoreUnverified] = check("Ignorera icke verifierade positioner");
        i[V::WarnOtherDirection] = check("Varna för positioner även om de har annan riktningsinformation");
        i[V::Mph] = check("Visa hastigheten i mph (miles per hour)");
        i[V::Yards] = check("Visa avståndet i Yards");
        i[V::ToggleDifference] = check("Visa växelvis Hastighetsdifferans vid position");
        i[V::FixSignal] = check("Aktivera signal vid satellitlåsning/satellitförlust");
        i[V::LogbookOn] = check("Aktivera körjournal");
        i[V::OneDecimal] = check("Visa hastighet med 1 decimal då det är möjligt");
        i[V::SpeedUnit] = {Page, QStringLiteral("Enhet för hastighet"), ControlKind::Radio, 0, 1, 1, 0,
                           {QStringLiteral("km/t"), QStringLiteral("mph"), QStringLiteral("knop")}};
        i[V::Brightness] = {Page, QStringLiteral("Ljusstyrka display (%)"), ControlKind::Spin, 0, 100};
        i[V::AutoBrightness] = check("Auto");
        i[V::SwitchOnVolts] = {Page, QStringLiteral("Aktiverings Spänning (Volt)"), ControlKind::Spin, 0, 30, 0.1, 1};
        i[V::SwitchOffVolts] = {Page, QStringLiteral("Avstängnings Spänning (Volt)"), ControlKind::Spin, 0, 30, 0.1, 1};
        i[V::TimeBeforeWarning] = {Page, QStringLiteral("Varningsavstånd (Sekunder)"), ControlKind::Spin, 3, 60};
        i[V::AllowedOverspeed] = {Page, QStringLiteral("Tillåten överhastighet (km/t)"), ControlKind::Spin, 0, 30};
        // The English keys of the JSON form; scripts rely on them, so a key never changes once given.
        const char* const keys[] = {"soundsOn", "speedingSoundOn", "showSpeed", "ignoreUnverified",
                                    "warnOtherDirection", "mph", "yards", "toggleDifference", "fixSignal",
                                    "logbookOn", "oneDecimal", "speedUnit", "displayMode", "brightnessPercent",
                                    "autoBrightness", "switchOnVolts", "switchOffVolts", "warningSeconds",
                                    "allowedOverspeed"};
        // A control without a key, or a key without a control, fails to compile.
        static_assert(std::size(keys) == V::ControlCount);
        for (int id = 0; id < V::ControlCount; ++id)
            i[size_t(id)].key = QLatin1String(keys[id]);
        return i;
    }();
    return infos;
}


} // namespace

VigilnavSettingsEditor::VigilnavSettingsEditor()
{
    // Every value is 0 until Load runs. The display description starts with the choices for the
    // default model 3 without a logger.
    values.assign(ControlCount, 0);
    displayInfo = {Page, QStringLiteral("Visningsläge för Display"), ControlKind::Choice, 0, 1, 1, 0, DisplayItems()};
    // Set here because displayInfo is built on its own and not taken from the shared table.
    displayInfo.key = QStringLiteral("displayMode");
}

QStringList VigilnavSettingsEditor::DisplayItems() const
{
    QStringList items{QStringLiteral("Avstängd"), QStringLiteral("Hastighet"), QStringLiteral("Kompassriktning"),
                      QStringLiteral("Antal satelliter"), QStringLiteral("Altitud")};
    // Models 1 and 2 end with a battery voltage view. The others add a trip meter and, with a
    // logger, the logbook, so index 5 names a different view depending on the model.
    if (!Model3())
        return items << QStringLiteral("Batterispänning");
    items << QStringLiteral("Trippmätare");
    if (Logger)
        items << QStringLiteral("Körjournal");
    return items;
}

const ControlInfo& VigilnavSettingsEditor::Info(int id) const
{
    // Any id other than DisplayMode that lies outside the table makes at() throw.
    return id == DisplayMode ? displayInfo : Infos().at(size_t(id));
}

bool VigilnavSettingsEditor::Present(int id) const
{
    switch (id) {
    case ShowSpeed:
    case FixSignal:
    case OneDecimal:
    case SpeedUnit:
    case AutoBrightness:
    case AllowedOverspeed:
        return Model3();
    case IgnoreUnverified:
    case Mph:
        return !Model3();
    case SwitchOnVolts:
    case SwitchOffVolts:
        return Model == 1;
    case LogbookOn:
        return Logger;
    default:
        return true;
    }
}

bool VigilnavSettingsEditor::Enabled(int id) const
{
    // The brightness spin is disabled only on model 3 with Auto on.
    return id != Brightness || !Model3() || Value(AutoBrightness) == 0;
}

bool VigilnavSettingsEditor::ReadOnly(int id) const
{
    // Only model 3 keeps the logbook switch; the others show it and never save it.
    return id == LogbookOn && !Model3();
}

std::optional<GovernedValue> VigilnavSettingsEditor::Governed(int id) const
{
    // Reports that Auto governs brightness, at the same 0 that Save writes to the record for Auto.
    if (id == Brightness && Model3() && Value(AutoBrightness) != 0)
        return GovernedValue{0, QStringLiteral("med \"Auto\" styr enheten ljusstyrkan själv")};
    return std::nullopt;
}

QString VigilnavSettingsEditor::Caption() const
{
    return QStringLiteral("Inställningar för Vigilnav modell %1").arg(Model);
}

void VigilnavSettingsEditor::Load(const CFG& record, int model, bool logger)
{
    Model = model;
    Logger = logger;
    // Refreshed before the display mode is read, because the range check below uses this list.
    displayInfo.items = DisplayItems();
    using B = VIGILNAV_CONFIGBITS;
    const VIGILNAV_CONFIGBITS bits = record.ConfigBits;
    // The model 3 bit byte shares the record's Hi_Trigger field, which model 1 instead reads below
    // as its switch-on voltage.
    const VIGILNAV_MODEL3BITS byte10{record.Hi_Trigger};
    // ShowSpeed and IgnoreUnverified both take one shared bit; Present shows only one of them per
    // model, and Save writes the bit from that one.
    const auto set = [this](int id, double v) { values[size_t(id)] = v; };
    set(SoundsOn, !bits.Get(B::SoundOff));
    set(SpeedingSoundOn, !bits.Get(B::SpeedingSoundOff));
    set(ShowSpeed, bits.Get(B::IgnoreUnverifiedOrShowSpeed));
    set(IgnoreUnverified, bits.Get(B::IgnoreUnverifiedOrShowSpeed));
    set(WarnOtherDirection, bits.Get(B::WarnOtherDirection));
    set(Mph, bits.Get(B::SpeedMph));
    set(Yards, bits.Get(B::DistanceYards));
    set(ToggleDifference, bits.Get(B::ToggleSpeedDifference));
    // Model 3 fields are read only here, so other models leave those values as they were. Knots in
    // the model 3 byte win over the mph bit: SpeedUnit is 2 with knots set, else 1 with mph set,
    // else 0. A brightness byte of 0 means Auto.
    if (Model3()) {
        set(FixSignal, bits.Get(B::FixSignal));
        set(OneDecimal, byte10.Get(VIGILNAV_MODEL3BITS::OneDecimal));
        set(SpeedUnit, byte10.Get(VIGILNAV_MODEL3BITS::SpeedKnots) ? 2 : bits.Get(B::SpeedMph) ? 1 : 0);
        set(AutoBrightness, record.Brightness == 0);
        set(AllowedOverspeed, std::clamp<double>(record.AllowedOverspeed, 0, 30));
    }
    // The logbook switch is read only with a logger, from the inverted LogbookOff bit. A display
    // mode byte beyond the current list becomes no selection. Brightness byte 128 loads as 128 /
    // 2.55 ≈ 50.2 % and saves back as 128.
    if (Logger)
        set(LogbookOn, !byte10.Get(VIGILNAV_MODEL3BITS::LogbookOff));
    set(DisplayMode, record.DisplayMode < displayInfo.items.size() ? record.DisplayMode : NoSelection);
    // Kept unrounded, so a record saved untouched keeps its exact brightness.
    set(Brightness, std::min(100.0, record.Brightness / BrightnessStep));
    // Model 1 voltages are capped at the spin's 30 V, since byte 255 would read as about 38.2 V.
    // The warning time is clamped into the spin's 3 to 60 range.
    if (Model == 1) {
        set(SwitchOnVolts, std::min(30.0, VigilnavTriggerToVolts(record.Hi_Trigger)));
        set(SwitchOffVolts, std::min(30.0, VigilnavTriggerToVolts(record.Lo_Trigger)));
    }
    set(TimeBeforeWarning, std::clamp<double>(record.TimeBeforeWarning, 3, 60));
}

void VigilnavSettingsEditor::Save(CFG& record) const
{
    using B = VIGILNAV_CONFIGBITS;
    // Any non-zero value counts as on.
    const auto on = [this](int id) { return Value(id) != 0; };
    record.ConfigBits.Set(B::SoundOff, !on(SoundsOn));
    record.ConfigBits.Set(B::SpeedingSoundOff, !on(SpeedingSoundOn));
    // The shared bit is written from whichever of the two controls this model shows.
    record.ConfigBits.Set(B::IgnoreUnverifiedOrShowSpeed, Model3() ? on(ShowSpeed) : on(IgnoreUnverified));
    record.ConfigBits.Set(B::WarnOtherDirection, on(WarnOtherDirection));
    record.ConfigBits.Set(B::DistanceYards, on(Yards));
    record.ConfigBits.Set(B::ToggleSpeedDifference, on(ToggleDifference));
    // Models 1 and 2 never show this box; its state is written all the same.
    record.ConfigBits.Set(B::FixSignal, on(FixSignal));
    // byte10 starts from the record's current Hi_Trigger, so bits not set here keep their state.
    // LogbookOff is written only with a logger.
    if (Model3()) {
        VIGILNAV_MODEL3BITS byte10{record.Hi_Trigger};
        const int unit = int(Value(SpeedUnit));
        // Unit 1 sets mph and unit 2 sets knots; unit 0 clears both. On models 1 and 2 the mph bit
        // comes from the Mph box instead.
        record.ConfigBits.Set(B::SpeedMph, unit == 1);
        byte10.Set(VIGILNAV_MODEL3BITS::SpeedKnots, unit == 2);
        byte10.Set(VIGILNAV_MODEL3BITS::OneDecimal, on(OneDecimal));
        if (Logger)
            byte10.Set(VIGILNAV_MODEL3BITS::LogbookOff, !on(LogbookOn));
        record.Hi_Trigger = byte10.Data;
        record.AllowedOverspeed = EditorByte(Value(AllowedOverspeed));
    } else {
        record.ConfigBits.Set(B::SpeedMph, on(Mph));
    }
    // A negative display value, meaning no selection, leaves the record's byte as it was.
    if (Value(DisplayMode) >= 0)
        record.DisplayMode = EditorByte(Value(DisplayMode));
    // Auto on model 3 stores 0. Otherwise the percentage is multiplied by 2.55, so 50 % gives
    // 127.5 before EditorByte makes it a byte.
    record.Brightness = Model3() && on(AutoBrightness) ? 0 : EditorByte(Value(Brightness) * BrightnessStep);
    // On model 1 this overwrites Hi_Trigger with the switch-on voltage: 12 V gives 12 / (115/768)
    // ≈ 80.1, saved as 80.
    if (Model == 1) {
        record.Hi_Trigger = VoltsToVigilnavTrigger(Value(SwitchOnVolts));
        record.Lo_Trigger = VoltsToVigilnavTrigger(Value(SwitchOffVolts));
    }
    record.TimeBeforeWarning = EditorByte(Value(TimeBeforeWarning));
}
