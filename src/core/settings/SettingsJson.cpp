/*
 * Builds the JSON object for the editor's settings: the editor's family plus one entry for each
 * control present on this device, keyed by that control's JSON key. SettingsJson walks the ids
 * from 0 to Count() and hands each present one to Entry. Entry reads the control's description and
 * current value and shapes the entry by the control's kind. Number turns numeric values into JSON
 * integers or rounded decimals.
 */
#include "settings/SettingsJson.h"

#include "common/JsonValues.h"
#include "settings/SettingsUnits.h"

#include <QJsonArray>

namespace {

QJsonValue Number(double value, int decimals)
{
    // With no decimals the value is rounded half to even and written as an integer, so 2.5 becomes
    // 2 and 3.5 becomes 4. Otherwise RoundedJson gets the control's decimals.
    return decimals == 0 ? QJsonValue(qint64(RoundHalfEven(value))) : RoundedJson(value, decimals);
}

QJsonObject Entry(const SettingsEditorBase& editor, int id)
{
    const ControlInfo& info = editor.Info(id);
    const double value = editor.Value(id);
    QJsonObject entry{{QStringLiteral("name"), info.name},
                      {QStringLiteral("page"), info.page},
                      {QStringLiteral("readOnly"), editor.ReadOnly(id)}};
    switch (info.kind) {
    case ControlKind::Check:
        entry.insert(QStringLiteral("type"), QStringLiteral("check"));
        // Any non-zero value is written as true.
        entry.insert(QStringLiteral("value"), value != 0);
        break;
    case ControlKind::Spin:
        entry.insert(QStringLiteral("type"), QStringLiteral("number"));
        entry.insert(QStringLiteral("value"), Number(value, info.decimals));
        entry.insert(QStringLiteral("min"), Number(info.min, info.decimals));
        entry.insert(QStringLiteral("max"), Number(info.max, info.decimals));
        entry.insert(QStringLiteral("decimals"), info.decimals);
        break;
    case ControlKind::Choice:
    case ControlKind::Radio: {
        // An index outside the item list, such as no selection, writes null rather than indexing
        // past the list.
        const bool chosen = value >= 0 && value < info.items.size();
        entry.insert(QStringLiteral("type"), QStringLiteral("choice"));
        entry.insert(QStringLiteral("value"), chosen ? QJsonValue(info.items[int(value)]) : QJsonValue());
        entry.insert(QStringLiteral("choices"), QJsonArray::fromStringList(info.items));
        break;
    }
    }
    return entry;
}

} // namespace

QJsonObject SettingsJson(const SettingsEditorBase& editor)
{
    QJsonObject settings;
    // Controls that are not present are left out entirely rather than written as read-only.
    for (int id = 0; id < editor.Count(); ++id) {
        if (editor.Present(id))
            settings.insert(editor.Info(id).key, Entry(editor, id));
    }
    return {{QStringLiteral("family"), editor.Family()}, {QStringLiteral("settings"), settings}};
}
