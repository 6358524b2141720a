#pragma once

#include "settings/EditorControls.h"
#include "records/VigilnavRecords.h"

// The Vigilnav settings editor without its window: the controls of the flash header record, shown
// or hidden by model, loaded from and saved to the record.
class VigilnavSettingsEditor : public SettingsEditorBase {
public:
    enum Id : int {
        SoundsOn, SpeedingSoundOn, ShowSpeed, IgnoreUnverified, WarnOtherDirection, Mph, Yards, ToggleDifference,
        FixSignal, LogbookOn, OneDecimal, SpeedUnit, DisplayMode, Brightness, AutoBrightness, SwitchOnVolts,
        SwitchOffVolts, TimeBeforeWarning, AllowedOverspeed,
        ControlCount
    };

    VigilnavSettingsEditor();

    QString Family() const override { return QStringLiteral("Vigilnav"); }
    const ControlInfo& Info(int id) const override;
    bool Present(int id) const override;
    bool Enabled(int id) const override;
    bool ReadOnly(int id) const override;
    std::optional<GovernedValue> Governed(int id) const override;
    std::optional<QString> SaveRefusal() const override { return std::nullopt; }

    // Models other than 1 and 2 are handled as model 3.
    void Load(const CFG& record, int model, bool logger);
    void Save(CFG& record) const;
    // "Inställningar för Vigilnav modell " and the model number.
    QString Caption() const;

    int Model = 3;
    bool Logger = false;

private:
    bool Model3() const { return Model != 1 && Model != 2; }
    QStringList DisplayItems() const;
    ControlInfo displayInfo;
};
