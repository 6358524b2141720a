/*
 * Runs "positions" on the device's personal camera positions through four subcommands: list,
 * export, import and remove. list and export build a CliDevice and run a PositionsFlow directly.
 * import and remove hand their remaining arguments to RunInstallationCommand, which supplies the
 * device, interaction and settings to a callback. import opens and decodes its file inside that
 * callback before device.Run, so an unreadable file or unknown format returns false without
 * running the flow. NumberList turns lists like "3,5-7" into the sets that --only and remove use.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliInteraction.h"
#include "JsonOutput.h"
#include "UpdateOptions.h"

#include "app/UserSettings.h"
#include "cameras/PositionReaders.h"
#include "common/Translated.h"
#include "database/Bearing.h"
#include "database/Countries.h"
#include "flows/PositionsFlow.h"

#include <QFile>
#include <QJsonArray>

#include <cstdio>

#include <unistd.h>

namespace {

// The texts passed in are marked with QT_TRANSLATE_NOOP so Qt's tools extract them, and are
// translated here in the PositionsCommand context.
QString Say(const char* text)
{
    return Translated("PositionsCommand", text);
}

const QString Command = QStringLiteral("positions");
const QString Usage = QStringLiteral(
    "positions list [--json] | positions import FIL [--format gpx|csv|kml|geojson|vigilnav|osm] [--merge-distance M] "
    "[--skip-database] [--only N,N-M] [--database N] [--reserve N] | positions export --format gpx|csv|geojson|kml FIL | "
    "positions remove N...");

// "3,5-7" as {3, 5, 6, 7}; nothing when it is not such a list.
std::optional<std::set<int>> NumberList(const QString& text)
{
    // The set sorts the numbers and drops duplicates, so "1,1-3" gives {1, 2, 3}.
    std::set<int> numbers;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        // Each bound must lie in 1..1048576 (1 << 20); a part without a dash uses its number as
        // both ends.
        const std::optional<int> first = CliNumber(ends.first(), 1, 1 << 20);
        const std::optional<int> last = ends.size() == 2 ? CliNumber(ends.last(), 1, 1 << 20) : first;
        // This rejects a part with two dashes, a reversed range such as "7-5", and a span over
        // 100000 such as "1-200001".
        if (!first || !last || ends.size() > 2 || *last < *first || *last - *first > 100000)
            return std::nullopt;
        for (int n = *first; n <= *last; ++n)
            numbers.insert(n);
    }
    return numbers;
}

QJsonObject PositionsJson(const std::vector<FileRecord>& list)
{
    QJsonArray positions;
    // Positions are numbered from 1 in catalogue order.
    int number = 0;
    for (const FileRecord& record : list) {
        // Coordinates are converted from the record's stored form once, and used both for the
        // output and for the country lookup.
        const float lat = Pic32ToFloat(record.Latitude);
        const float lon = Pic32ToFloat(record.Longitude);
        positions.append(QJsonObject{{QStringLiteral("number"), ++number},
                                     {QStringLiteral("lat"), double(lat)},
                                     {QStringLiteral("lon"), double(lon)},
                                     {QStringLiteral("speedLimit"), record.SpeedLimit},
                                     {QStringLiteral("direction"), BearingBitsToName(record.Bearing)},
                                     {QStringLiteral("country"), GetCountry(lat, lon)},
                                     {QStringLiteral("active"), (record.Flags & 0x01) != 0}});
    }
    return {{QStringLiteral("count"), positions.size()}, {QStringLiteral("positions"), positions}};
}

int List(CliContext& context, QStringList args)
{
    const bool json = TakeJsonOption(args);
    if (!args.isEmpty())
        return UsageError(Command);
    CliDevice device(context, json ? LogTo::Stderr : LogTo::Stdout);
    CliAnswers answers;
    CliInteraction ask(answers, false);
    UserSettings settings(context.settingsFile);
    PositionsFlow flow(device.ab, device.sink, ask, settings);
    const bool listed = device.Run([&] { return flow.List(); });
    if (listed && json)
        PrintJson(PositionsJson(device.ab.Catalogues.PersonalCamList));
    return listed ? 0 : 1;
}

int Export(CliContext& context, const QStringList& args)
{
    static const std::map<QString, PositionExportFormat> formats{{QStringLiteral("gpx"), PositionExportFormat::Gpx},
                                                                 {QStringLiteral("csv"), PositionExportFormat::Csv},
                                                                 {QStringLiteral("geojson"), PositionExportFormat::GeoJson},
                                                                 {QStringLiteral("kml"), PositionExportFormat::Kml}};
    // The only accepted form is exactly "--format NAME FILE" in that order with a known name; a
    // file name starting with "--" is refused.
    if (args.size() != 3 || args[0] != QStringLiteral("--format") || !formats.contains(args[1]) || args[2].startsWith(QStringLiteral("--")))
        return UsageError(Command, Say(QT_TRANSLATE_NOOP("PositionsCommand", "export vill ha --format gpx|csv|geojson|kml och en fil")));
    CliDevice device(context);
    CliAnswers answers;
    CliInteraction ask(answers, false);
    UserSettings settings(context.settingsFile);
    PositionsFlow flow(device.ab, device.sink, ask, settings);
    // at cannot throw here, because the check above already required the name to be in formats.
    return device.Run([&] { return flow.Export(formats.at(args[1]), args[2]); }) ? 0 : 1;
}

int Import(CliContext& context, QStringList args)
{
    // The file must be the first argument, before any option.
    if (args.isEmpty() || args.first().startsWith(QStringLiteral("--")))
        return UsageError(Command, Say(QT_TRANSLATE_NOOP("PositionsCommand", "import vill ha en fil")));
    const QString path = args.takeFirst();
    QString formatName;
    ImportRules rules;
    bool checkDatabase = true;
    // Handles import's own options for RunInstallationCommand. It returns false for an option it
    // does not know, and true once it has taken one, with error set when the value is bad.
    const ExtraOption extra = [&](const QString& option, QStringList& rest, UpdateOptions&, QString& error) {
        if (option == QStringLiteral("--skip-database")) {
            checkDatabase = false;
            return true;
        }
        if (option != QStringLiteral("--format") && option != QStringLiteral("--merge-distance") && option != QStringLiteral("--only"))
            return false;
        // A value-taking option at the end sets the missing-value error but still counts as
        // handled.
        if (rest.isEmpty()) {
            error = Say(QT_TRANSLATE_NOOP("PositionsCommand", "%1 saknar sitt värde")).arg(option);
            return true;
        }
        const QString value = rest.takeFirst();
        if (option == QStringLiteral("--format")) {
            formatName = value;
        } else if (option == QStringLiteral("--merge-distance")) {
            const std::optional<int> metres = CliNumber(value, 0, 10000);
            if (!metres)
                error = Say(QT_TRANSLATE_NOOP("PositionsCommand", "--merge-distance vill ha meter, 0-10000"));
            // With a bad distance the error is set and the distance falls back to 0.
            rules.mergeDistance = metres.value_or(0);
        } else {
            rules.chosen = NumberList(value);
            if (!rules.chosen)
                error = Say(QT_TRANSLATE_NOOP("PositionsCommand", "--only vill ha punkternas nummer, till exempel 1,4-9"));
        }
        return true;
    };
    // The caller's context.args is replaced by what follows the file, for RunInstallationCommand
    // to parse.
    context.args = args;
    return RunInstallationCommand(context, Command, [&](CliDevice& device, Interaction& ask, UserSettings& settings, const QString&) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("%s\n", qPrintable(Say(QT_TRANSLATE_NOOP("PositionsCommand", "Kan inte läsa %1: %2")).arg(path, file.errorString())));
            return false;
        }
        const QByteArray bytes = file.readAll();
        // Without --format the format is judged from the path and the bytes; with it, the name
        // decides, and FormatNamed also takes the bytes.
        const std::optional<PositionFormat> format = formatName.isEmpty() ? FormatOf(path, bytes) : FormatNamed(formatName, bytes);
        if (!format) {
            std::printf("%s\n", qPrintable(Say(QT_TRANSLATE_NOOP("PositionsCommand", "Filens format går inte att avgöra, ange --format"))));
            return false;
        }
        const ImportedPoints read = ReadPositions(bytes, *format);
        if (!read.error.isEmpty()) {
            std::printf("%s\n", qPrintable(Say(QT_TRANSLATE_NOOP("PositionsCommand", "Kan inte läsa %1: %2")).arg(path, read.error)));
            return false;
        }
        PositionsFlow flow(device.ab, device.sink, ask, settings);
        return device.Run([&] { return flow.Import(read, rules, checkDatabase); });
    }, extra);
}

int Remove(CliContext& context, QStringList args)
{
    std::set<int> numbers;
    // Numbers are taken up to the first "--" option, and the rest go to RunInstallationCommand; "3
    // 5-7" and "3,5-7" give the same set.
    while (!args.isEmpty() && !args.first().startsWith(QStringLiteral("--"))) {
        const std::optional<std::set<int>> some = NumberList(args.takeFirst());
        if (!some)
            return UsageError(Command, Say(QT_TRANSLATE_NOOP("PositionsCommand", "remove vill ha positionernas nummer")));
        numbers.insert(some->begin(), some->end());
    }
    // At least one number must be given.
    if (numbers.empty())
        return UsageError(Command, Say(QT_TRANSLATE_NOOP("PositionsCommand", "remove vill ha positionernas nummer")));
    context.args = args;
    return RunInstallationCommand(context, Command, [&](CliDevice& device, Interaction& ask, UserSettings& settings, const QString&) {
        PositionsFlow flow(device.ab, device.sink, ask, settings);
        return device.Run([&] { return flow.Remove(numbers); });
    });
}

int Positions(CliContext& context)
{
    QStringList args = context.args;
    // With no arguments, sub is empty, matches no subcommand and gives the usage error.
    const QString sub = args.isEmpty() ? QString() : args.takeFirst();
    if (sub == QStringLiteral("list"))
        return List(context, args);
    if (sub == QStringLiteral("export"))
        return Export(context, args);
    if (sub == QStringLiteral("import"))
        return Import(context, args);
    if (sub == QStringLiteral("remove"))
        return Remove(context, args);
    return UsageError(Command);
}

const CliCommandRegistration reg(Command, Usage, Positions);

} // namespace
