/*
 * Implements the rules shared by the settings editors and the text form the command line uses. Set
 * is the one path that changes a value. It checks id, presence, read-only, enabling and governing,
 * then the kind's range and the subclass Guard, and only then stores the value and calls Changed.
 * ValueText and ParseValueText convert between held values and texts, SplitSettingText finds the
 * control a line names, and ApplyValueText feeds the result to Set without following enabling.
 */
#include "settings/EditorControls.h"

#include "common/LocaleFormat.h"
#include "settings/SettingsUnits.h"

#include <algorithm>
#include <cmath>

namespace {

void Say(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

} // namespace

bool SettingsEditorBase::Guard(int, double, QString*)
{
    return true;
}

void SettingsEditorBase::Changed(int) {}

bool SettingsEditorBase::ReadOnly(int) const
{
    return false;
}

std::optional<GovernedValue> SettingsEditorBase::Governed(int) const
{
    return std::nullopt;
}

std::optional<QString> SettingsEditorBase::NotSavedAsShown(int id) const
{
    const std::optional<GovernedValue> governed = Governed(id);
    // A control no one governs, or whose governed value equals what it holds, is saved as shown.
    if (!governed || governed->saved == Value(id))
        return std::nullopt;
    return QStringLiteral("\"%1\" = %2 sparas inte: %3").arg(Info(id).name, ValueText(*this, id), governed->reason);
}

bool SettingsEditorBase::Set(int id, double value, QString* why, bool followEnabling)
{
    if (id < 0 || id >= Count()) {
        Say(why, QStringLiteral("okänd inställning"));
        return false;
    }
    const ControlInfo& info = Info(id);
    if (!Present(id)) {
        Say(why, QStringLiteral("\"%1\" finns inte för den här enheten").arg(info.name));
        return false;
    }
    // This is checked before ReadOnly and enabling, so setting a value the control already holds
    // succeeds even where no change is allowed. A NaN never compares equal and goes on to the
    // range check.
    if (value == Value(id))
        return true;
    if (ReadOnly(id)) {
        Say(why, QStringLiteral("\"%1\" går inte att ändra").arg(info.name));
        return false;
    }
    if (followEnabling && !Enabled(id)) {
        Say(why, QStringLiteral("\"%1\" går inte att ändra med de andra inställningarna som de är").arg(info.name));
        return false;
    }
    if (const std::optional<GovernedValue> governed = Governed(id); followEnabling && governed && governed->saved != value) {
        Say(why, QStringLiteral("\"%1\" går inte att ändra: %2").arg(info.name, governed->reason));
        return false;
    }
    // The range depends on the kind: a check takes 0..1, a spin its own min..max, and a choice
    // with three items takes 0..2.
    const double high = info.kind == ControlKind::Check ? 1
        : (info.kind == ControlKind::Spin)             ? info.max
                                                       : double(info.items.size() - 1);
    const double low = info.kind == ControlKind::Spin ? info.min : 0;
    if (!std::isfinite(value) || value < low || value > high) {
        Say(why, QStringLiteral("\"%1\" tar värden från %2 till %3")
                     .arg(info.name, FormatFixed(low, info.decimals), FormatFixed(high, info.decimals)));
        return false;
    }
    if (!Guard(id, value, why))
        return false;
    // Changed runs only after the store, so it sees the new value.
    values[size_t(id)] = value;
    Changed(id);
    return true;
}

std::optional<int> SettingsEditorBase::Find(const QString& name) const
{
    for (int id = 0; id < Count(); ++id) {
        if (Info(id).name == name)
            return id;
    }
    return std::nullopt;
}

std::optional<int> SettingsEditorBase::FindKey(const QString& key) const
{
    for (int id = 0; id < Count(); ++id) {
        if (Info(id).key == key)
            return id;
    }
    return std::nullopt;
}

QString ValueText(const SettingsEditorBase& editor, int id)
{
    const ControlInfo& info = editor.Info(id);
    const double value = editor.Value(id);
    switch (info.kind) {
    case ControlKind::Check:
        return value != 0 ? CheckYes : CheckNo;
    case ControlKind::Choice:
    case ControlKind::Radio:
        // A value outside the items, such as NoSelection, shows as empty text.
        return value >= 0 && value < info.items.size() ? info.items[int(value)] : QString();
    case ControlKind::Spin:
        break;
    }
    // Whole-number spins round ties to even, so 2.5 shows as 2 and 3.5 as 4.
    const double shown = info.decimals == 0 ? RoundHalfEven(value) : value;
    return FormatFixed(shown, info.decimals);
}

std::optional<double> ParseValueText(const ControlInfo& info, const QString& text)
{
    const QString t = text.trimmed();
    switch (info.kind) {
    case ControlKind::Check:
        if (t == CheckYes)
            return 1;
        if (t == CheckNo)
            return 0;
        return std::nullopt;
    case ControlKind::Choice:
    case ControlKind::Radio: {
        const qsizetype index = info.items.indexOf(t);
        return index >= 0 ? std::optional<double>(double(index)) : std::nullopt;
    }
    case ControlKind::Spin:
        break;
    }
    QString number = t;
    // Either decimal mark is accepted: "1,5" and "1.5" both read as 1.5.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return info.decimals == 0 ? RoundHalfEven(value) : value;
}

QStringList SettingsLines(const SettingsEditorBase& editor)
{
    QStringList lines;
    for (int id = 0; id < editor.Count(); ++id) {
        if (editor.Present(id))
            lines << editor.Info(id).name + QStringLiteral(" = ") + ValueText(editor, id);
    }
    return lines;
}

QString BadValue(const ControlInfo& info, const QString& text)
{
    return QStringLiteral("\"%1\" kan inte vara \"%2\"").arg(info.name, text.trimmed());
}

std::optional<NamedValue> SplitSettingText(const SettingsEditorBase& editor, const QString& text)
{
    // The longest name that fits wins, so one name that begins another cannot take its line.
    std::optional<NamedValue> found;
    qsizetype longest = -1;
    for (int id = 0; id < editor.Count(); ++id) {
        const QString& name = editor.Info(id).name;
        // Skipping names no longer than the best so far keeps the first of several equal-length
        // matches. With names "X" and "X = Y", the text "X = Y = 3" first matches "X" with the
        // value "Y = 3". The longer "X = Y" then replaces it with the value "3".
        if (name.size() <= longest || !text.startsWith(name))
            continue;
        const QString rest = text.mid(name.size()).trimmed();
        if (!rest.startsWith(QLatin1Char('=')))
            continue;
        found = NamedValue{id, rest.mid(1).trimmed()};
        longest = name.size();
    }
    return found;
}

bool ApplyValueText(SettingsEditorBase& editor, int id, const QString& text, QString* why)
{
    const ControlInfo& info = editor.Info(id);
    const QString value = text.trimmed();
    const bool choice = info.kind == ControlKind::Choice || info.kind == ControlKind::Radio;
    // An empty text for a choice changes nothing and counts as success.
    if (choice && value.isEmpty())
        return true;
    const std::optional<double> parsed = ParseValueText(info, value);
    if (!parsed) {
        Say(why, BadValue(info, value));
        return false;
    }
    // A brightness held as 37.4 with no decimals shows as "37". Typing "37" returns here and keeps
    // 37.4 rather than rounding it.
    if (info.kind == ControlKind::Spin && editor.Present(id) && ValueText(editor, id) == FormatFixed(*parsed, info.decimals))
        return true;
    // followEnabling is false, so a value text may set a control that is disabled or governed
    // right now.
    return editor.Set(id, *parsed, why, false);
}

uint8_t EditorByte(double value)
{
    // The value is rounded first, then clamped: 300 gives 255, -3 gives 0 and 2.5 gives 2.
    return uint8_t(std::clamp(RoundHalfEven(value), 0.0, 255.0));
}
