/*
 * Reads a settings file into assignments, each tagged with where it came from, and applies them to
 * a settings editor. ReadSettingsFile caps the size, drops a UTF-8 byte order mark and reads JSON
 * when the first non-blank byte is '{', else NAME = VALUE lines. ArgumentAssignments wraps
 * command-line arguments the same way, without an origin. ApplySettings checks the family, notes
 * each control's value and whether it was already unsavable as shown, applies the assignments in
 * order, then refuses if an assigned control cannot be saved as shown unless it was already so and
 * kept its value.
 */
#include "settings/SettingsFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Only the first non-blank byte decides; an empty or all-blank file reads as text and yields no
// assignments.
bool LooksLikeJson(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c == '{';
    }
    return false;
}

// A JSON value as the command line would write it; nothing for an array or object.
std::optional<QString> ValueAsText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? CheckYes : CheckNo;
    case QJsonValue::Double:
        // Fifteen significant digits let 0.1 come back as "0.1" rather than a long binary
        // expansion.
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
        return QString(); // an empty choice: left as it is
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

// A document that is not an object has no "settings" member and is refused; a missing "family"
// leaves the family empty.
std::variant<SettingsFileContent, QString> ReadJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("ogiltig JSON vid tecken %1: %2").arg(error.offset).arg(error.errorString());
    const QJsonValue settings = document.object().value(QLatin1String("settings"));
    if (!settings.isObject())
        return QStringLiteral("JSON-filen saknar objektet \"settings\"");
    const QJsonValue family = document.object().value(QLatin1String("family"));
    if (!family.isUndefined() && !family.isString())
        return QStringLiteral("\"family\" ska vara en text");
    SettingsFileContent content;
    content.family = family.toString();
    const QJsonObject entries = settings.toObject();
    // QJsonObject iterates keys in sorted order, so assignments follow key order, not the file's
    // order.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // Either the entry "settings show --json" writes, or the value alone.
        const QJsonValue value = it.value().isObject() ? it.value().toObject().value(QLatin1String("value")) : it.value();
        const std::optional<QString> text = ValueAsText(value);
        const QString origin = QStringLiteral("\"%1\"").arg(it.key());
        if (!text)
            return QStringLiteral("%1: väntade ett värde (sant/falskt, ett tal, en text eller null)").arg(origin);
        content.assignments.push_back({origin, it.key(), *text});
    }
    return content;
}

// Lines are trimmed, so "\r\n" endings work; blank and '#' lines are skipped, and only the
// presence of '=' is checked here.
std::variant<SettingsFileContent, QString> ReadText(const QByteArray& bytes)
{
    SettingsFileContent content;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString origin = QStringLiteral("rad %1").arg(i + 1);
        if (!line.contains(QLatin1Char('=')))
            return QStringLiteral("%1: väntade NAMN = VÄRDE, fick: %2").arg(origin, line);
        // The key stays empty, so Resolve splits the whole line later.
        content.assignments.push_back({origin, QString(), line});
    }
    return content;
}

QString WithOrigin(const QString& origin, const QString& text)
{
    // Command-line arguments have an empty origin, so their messages carry no prefix.
    return origin.isEmpty() ? text : origin + QStringLiteral(": ") + text;
}

// Where an assignment points: the control and the value text; nothing for an unknown name.
std::optional<NamedValue> Resolve(const SettingsEditorBase& editor, const SettingAssignment& assignment)
{
    // Text lines and arguments hold NAME = VALUE in one string, which SplitSettingText takes
    // apart; JSON entries already carry the key.
    if (assignment.key.isEmpty())
        return SplitSettingText(editor, assignment.text);
    const std::optional<int> id = editor.FindKey(assignment.key);
    return id ? std::optional<NamedValue>(NamedValue{*id, assignment.text}) : std::nullopt;
}

QString UnknownName(const SettingAssignment& assignment)
{
    // For "foo = 3" this reports "foo", the text before the first '='.
    return assignment.key.isEmpty() ? assignment.text.section(QLatin1Char('='), 0, 0).trimmed() : assignment.key;
}

} // namespace

std::variant<SettingsFileContent, QString> ReadSettingsFile(const QByteArray& bytes)
{
    // The size check comes first, before any decoding.
    if (bytes.size() > LargestSettingsFile)
        return QStringLiteral("filen är större än en inställningsfil kan vara (%1 byte)").arg(bytes.size());
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    return LooksLikeJson(text) ? ReadJson(text) : ReadText(text);
}

SettingsFileContent ArgumentAssignments(const QStringList& arguments)
{
    SettingsFileContent content;
    // Each argument becomes one assignment, resolved later like a text line.
    for (const QString& argument : arguments)
        content.assignments.push_back({QString(), QString(), argument});
    return content;
}

AppliedSettings ApplySettings(SettingsEditorBase& editor, const SettingsFileContent& content, Unchangeable policy)
{
    AppliedSettings applied;
    // Returns a copy holding the refusal and the names skipped so far; values already applied to
    // the editor are not undone.
    const auto refuse = [&applied](const QString& text) {
        applied.refusal = text;
        return applied;
    };
    // An empty family, from a text file or a JSON file without "family", matches any editor.
    if (!content.family.isEmpty() && content.family != editor.Family())
        return refuse(QStringLiteral("filen gäller en %1, enheten är en %2").arg(content.family, editor.Family()));

    // What the device held that the rules would not have saved as shown, before anything changed.
    std::vector<double> before(size_t(editor.Count()));
    std::vector<bool> notSavedBefore(size_t(editor.Count()));
    for (int id = 0; id < editor.Count(); ++id) {
        before[size_t(id)] = editor.Value(id);
        // Only present controls are checked, so an absent one never counts as already unsavable.
        notSavedBefore[size_t(id)] = editor.Present(id) && editor.NotSavedAsShown(id).has_value();
    }

    std::vector<std::pair<int, QString>> assigned; // control and origin, in order
    for (const SettingAssignment& assignment : content.assignments) {
        const std::optional<NamedValue> named = Resolve(editor, assignment);
        if (!named)
            return refuse(WithOrigin(assignment.origin, QStringLiteral("okänd inställning: ") + UnknownName(assignment)));
        const ControlInfo& info = editor.Info(named->id);
        const bool unchangeable = !editor.Present(named->id) || editor.ReadOnly(named->id);
        // The value is still parsed so bad text is refused, but empty text is accepted without a
        // value.
        if (policy == Unchangeable::Skip && unchangeable) {
            const QString text = named->value.trimmed();
            const std::optional<double> value = ParseValueText(info, text);
            if (!text.isEmpty() && !value)
                return refuse(WithOrigin(assignment.origin, BadValue(info, text)));
            // One the device holds as the file says needs no word.
            const bool same = editor.Present(named->id) && (!value || *value == editor.Value(named->id));
            // A read-only control holding 5 is not listed when the file says 5 but is listed for
            // 7, once however often it appears.
            if (!same && !applied.skipped.contains(info.name))
                applied.skipped << info.name;
            continue;
        }
        QString why;
        // Under the other policy, ApplyValueText decides about unchangeable controls too; the
        // first failure stops everything.
        if (!ApplyValueText(editor, named->id, named->value, &why))
            return refuse(WithOrigin(assignment.origin, why));
        // Checked only after every assignment, so the verdict sees the final values of all
        // controls.
        assigned.emplace_back(named->id, assignment.origin);
    }

    // A control assigned twice is reported with the origin of its first assignment.
    for (const auto& [id, origin] : assigned) {
        const std::optional<QString> notSaved = editor.NotSavedAsShown(id);
        // A device value 3 that already could not be saved as shown passes when the file sets 3
        // again, but is refused when it sets 4 and that is still not savable.
        const bool asTheDeviceHadIt = notSavedBefore[size_t(id)] && editor.Value(id) == before[size_t(id)];
        if (notSaved && !asTheDeviceHadIt)
            return refuse(WithOrigin(origin, *notSaved));
    }
    return applied;
}
