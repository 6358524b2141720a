#pragma once

#include "settings/EditorControls.h"
#include "records/EepromData.h"

#include <array>
#include <functional>

// The Pelkor settings editor without its window: every control of its seven tabs and of the own
// colour-scheme dialog as a value, loaded from and saved to the settings image, with the rule
// that decides whether it may be saved and the PIN guard on the logbook protection.
class PelkorSettingsEditor : public SettingsEditorBase {
public:
    // Control ids, in the order of the tabs.
    enum Id : int {
        DisplayMode, OneDecimal, HalfHourSignal, FixSignal, SlopeAdjust, AltitudeSlope, GnssOffInSleep, Dim5V,
        Volume, SpeedUnit, DistanceUnit, NmeaOutput, HideMode0, HideIsa = HideMode0 + 8,
        Scheme, LookAhead, AlwaysShowNewLimit, NewLimitMs, NewLimitColour, ToggleLimit, ToggleOnMs, ToggleOffMs,
        EconomicSound, YellowReminder, YellowMs, RedReminder, RedMs, GreenToYellowSound, ToRedSound, MaxSpeed,
        DownBeep, UpBeep,
        CamDisplay, CamSeconds, OverSpeed, CamApproachSound, CamSpeedingSound, CamEverySecond, SilentWarning,
        FlashingCamWarning,
        SpeedCamSound, SpeedCamSpeedSound, NewSpeedLower, NewSpeedFaster, YellowSound, RedSound,
        AddTunnel, AddStart, LogStopTime, NoStartPointSound, LogMode, TripTypeReminder, AutoTripType, LogDot,
        LogNeedsPin, MinLogMoving, TriggerVolt, SecondsTriggerLogger,
        WifiRate,
        GpsRate, GpsUpdate,
        OwnYellow0, OwnRed0 = OwnYellow0 + 10, OwnSound0 = OwnRed0 + 10,
        ControlCount = OwnSound0 + 10
    };

    // The colour-scheme radio items, in the order of ColourScheme.
    static constexpr int OwnScheme = 3;
    // The page of the own colour-scheme dialog's controls.
    static const QString OwnSchemePage;

    PelkorSettingsEditor();

    QString Family() const override { return QStringLiteral("Pelkor"); }
    const ControlInfo& Info(int id) const override;
    bool Present(int id) const override;
    bool Enabled(int id) const override;
    bool ReadOnly(int id) const override;
    std::optional<GovernedValue> Governed(int id) const override;
    std::optional<QString> SaveRefusal() const override;

    // Loads every control from a copy of the image and the device's capabilities.
    void UpdateFormWithSettings(const EEPROM_data& image, bool cam, bool logger, bool wifi, int32_t GpsUpdateRate,
                                int32_t GpsBaud, const QString& GPS_Info);
    // Writes the controls into the image; what no control covers stays as it was.
    void UpdatePelkorEEWithSettings(EEPROM_data& image) const;
    // The tabs shown for this device, in order.
    QStringList Pages() const;

    // "Standardinställningar": asks for the PIN first when the logbook is protected; false when it
    // was not given (nothing changed). Otherwise StandardSettings resets and reloads the editor.
    bool RequestStandardSettings();
    // "Spela": plays a sound on the device.
    bool PlaySound(int sound) const;

    // Set by whoever opens the editor.
    std::function<bool(int32_t pin)> VerifyPin;
    std::function<bool(int sound)> Play;
    std::function<void(PelkorSettingsEditor&)> StandardSettings;

    // What was loaded, and what saving is to set the receiver to.
    bool Cam = false;
    bool Logger = false;
    bool WiFi = false;
    QString GpsInfo;
    bool LogProtect = false;
    int32_t pin = 0;
    // The serial rate (bit/s) and report interval (ms) the receiver runs at now.
    int32_t PresentGpsBaud = 9600;
    int32_t PresentGpsRate = 1000;
    int32_t Wanted_GpsBaud = 9600;
    int32_t Wanted_GpsRate = 1000;
    // Which receiver serial rates (by index 9600 ... 115200) and intervals (2000 ... 100 ms) may be saved.
    std::array<bool, 5> AllowedBaud{};
    std::array<bool, 5> AllowedRate{};

protected:
    bool Guard(int id, double value, QString* why) override;
    void Changed(int id) override;

private:
    void UpdateWanted();
};

// The receiver's update intervals by the index of the editor's combo, ms.
constexpr std::array<int32_t, 5> GpsUpdateRates{2000, 1000, 500, 200, 100};

// The rule that decides whether the settings may be saved, apart from the editor.
struct SaveRuleInput {
    bool wifi = false;
    int wifiRate = 0;          // index or -1
    int gpsBaud = 0;           // index or -1
    int gpsRate = 0;           // index or -1
    std::array<bool, 5> allowedBaud{};
    std::array<bool, 5> allowedRate{};
    double volts = 0;
    double metres = 0;
    double seconds = 0;
    int32_t presentBaud = 9600; // bit/s the receiver runs at, kept when no rate is selected
};
std::optional<QString> SaveRuleRefusal(const SaveRuleInput& in);
