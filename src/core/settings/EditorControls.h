#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What the settings editors are made of: a list of controls, each with the Swedish text the owner
// sees, its kind and range, and a value. The window builds its widgets from the list; the command
// line reads and sets the same values by name. Both go through Set, so both obey the same rules.

enum class ControlKind { Check, Spin, Choice, Radio };

// A value typed into an editor as the byte it is kept in: rounded to the nearest integer, ties to
// even, and held within 0..255.
uint8_t EditorByte(double value);

// How a check is written and read back by name: "ja" or "nej".
inline const QString CheckYes = QStringLiteral("ja");
inline const QString CheckNo = QStringLiteral("nej");

struct ControlInfo {
    ControlInfo() = default;
    // The editors' tables list a control's facts in this order and stop after the last one that
    // differs from the default.
    ControlInfo(QString onPage, QString text, ControlKind of = ControlKind::Check, double low = 0, double high = 1,
                double by = 1, int places = 0, QStringList choices = {})
        : page(std::move(onPage)), name(std::move(text)), kind(of), min(low), max(high), step(by), decimals(places),
          items(std::move(choices))
    {
    }

    QString page;  // the tab or group the control sits on
    QString name;  // the text next to it, unique within the editor
    QString key;   // a stable English name for scripts (the JSON form), unique within the editor
    ControlKind kind = ControlKind::Check;
    double min = 0;
    double max = 1;
    double step = 1;
    int decimals = 0;
    QStringList items; // Choice and Radio
};

// A choice with nothing selected.
constexpr double NoSelection = -1;

// A control whose saved value another control decides just now (a colour threshold under a preset
// scheme, the brightness under "Auto"): what will be saved whatever it shows, and why.
struct GovernedValue {
    double saved = 0;
    QString reason;
};

class SettingsEditorBase {
public:
    virtual ~SettingsEditorBase() = default;

    // "Pelkor" or "Vigilnav": which family's settings these are.
    virtual QString Family() const = 0;
    int Count() const { return int(values.size()); }
    virtual const ControlInfo& Info(int id) const = 0;
    // A control on a hidden tab, or hidden for this model, is not present.
    virtual bool Present(int id) const = 0;
    virtual bool Enabled(int id) const = 0;
    // Why saving is not allowed now; nothing when it is.
    virtual std::optional<QString> SaveRefusal() const = 0;
    bool SaveAllowed() const { return !SaveRefusal().has_value(); }

    double Value(int id) const { return values.at(size_t(id)); }
    // Changes a control as the owner would in the window. Refused, with the reason in why, when the
    // control is not present, the value is out of its range, or a guard said no; and, when
    // followEnabling, when the control is not enabled now or another control decides what it
    // saves. (Any combination of values the window reaches in some order is allowed without it; a
    // control the window never enables is not.) Setting a control to the value it has always
    // succeeds.
    bool Set(int id, double value, QString* why = nullptr, bool followEnabling = true);
    // A control the owner can never change (shown for information only).
    virtual bool ReadOnly(int id) const;
    // Set when another control decides what this one saves as the controls stand now.
    virtual std::optional<GovernedValue> Governed(int id) const;
    // Why the control's value would not be saved as it stands; nothing when it would.
    std::optional<QString> NotSavedAsShown(int id) const;
    // The id of the control with this name, or with this key; nothing when there is none.
    std::optional<int> Find(const QString& name) const;
    std::optional<int> FindKey(const QString& key) const;

protected:
    std::vector<double> values;

    // A change that needs more than a value (the logbook PIN); false refuses it.
    virtual bool Guard(int id, double value, QString* why);
    // Runs after every accepted change.
    virtual void Changed(int id);
};

// "name = value" texts of the command line: ja/nej for checks, the item text for choices, numbers
// with a decimal comma or point.
QString ValueText(const SettingsEditorBase& editor, int id);
std::optional<double> ParseValueText(const ControlInfo& info, const QString& text);
// Why a value text does not fit the control.
QString BadValue(const ControlInfo& info, const QString& text);
// Every present control as "name = value", in the editor's order.
QStringList SettingsLines(const SettingsEditorBase& editor);
// The control a "name=value" (or "name = value") text names, and the value text after the "=";
// nothing when it names none. Names may themselves hold "=", so they are matched whole.
struct NamedValue {
    int id = -1;
    QString value;
};
std::optional<NamedValue> SplitSettingText(const SettingsEditorBase& editor, const QString& text);
// Applies a value text to one control: an empty choice leaves it as it is, and a value that
// reads as the control already shows it keeps the exact value held (a brightness kept unrounded).
bool ApplyValueText(SettingsEditorBase& editor, int id, const QString& text, QString* why);
