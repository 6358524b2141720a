/*
 * Dispatches "log" to the subcommands registered by name in LogSubcommands, and holds the option
 * parsing they share. TakeOption and TakePeriod remove what they recognise from args, so each
 * subcommand checks afterwards that nothing is left over. LogSubcommands is a function-local
 * static, so registrations made by static objects in other files find it constructed whatever the
 * initialisation order.
 */
#include "LogCommand.h"

#include <QDate>

#include <cstdio>
#include <QCoreApplication>

namespace {

const QString Usage = QStringLiteral(
    "log list [--year N [--month N] | --from DATUM --to DATUM] [--json] | "
    "log edit RESA [--type tjänst|privat|enheten] [--errand TEXT] [--visited TEXT] [--note TEXT] "
    "[--odometer KM] [--odometer-end KM] | log totals [--year N] [--json] | "
    "log export --format gpx|kml|geojson|csv [--year N | --from DATUM --to DATUM] FIL");

int Log(CliContext& context)
{
    QStringList args = context.args;
    if (args.isEmpty())
        return LogUsage(QStringLiteral("ange list, edit, totals eller export"));
    // The verb is removed before dispatch, so a subcommand sees only its own arguments.
    const QString verb = args.takeFirst();
    const auto found = LogSubcommands().find(verb);
    if (found == LogSubcommands().end())
        return LogUsage(QCoreApplication::translate("LogCommand", "okänt underkommando: %1").arg(verb));
    return found->second(context, args);
}

const CliCommandRegistration reg(QStringLiteral("log"), Usage, Log);

} // namespace

std::map<QString, LogSubcommand>& LogSubcommands()
{
    static std::map<QString, LogSubcommand> subcommands;
    return subcommands;
}

int LogUsage(const QString& why)
{
    return UsageError(QStringLiteral("log"), why);
}

bool CliArchive::Open()
{
    QString error;
    if (archive.Ready(error))
        return true;
    // The archive's own error text goes to stderr; callers just return 1.
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

std::optional<QString> TakeOption(QStringList& args, const QString& name, bool& missing)
{
    // Only the first occurrence is taken; a repeated option such as a second --year stays in args
    // and fails the caller's leftover check.
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    // An option as the last argument has no value: it is removed and missing is set, so callers
    // can tell this apart from an absent option.
    if (at + 1 >= args.size()) {
        missing = true;
        args.removeAt(at);
        return std::nullopt;
    }
    const QString value = args[at + 1];
    // The option and its value go together; for example, [--year, 2024, --json] becomes [--json].
    args.remove(at, 2);
    return value;
}

std::optional<TripPeriod> TakePeriod(QStringList& args, QString& why, bool withMonth)
{
    TripPeriod period;
    bool missing = false;
    // A malformed or out-of-range number sets why and leaves the field empty; for example, --month
    // 13 fails the 1-12 range.
    const auto number = [&](const QString& name, int low, int high) -> std::optional<int> {
        const std::optional<QString> text = TakeOption(args, name, missing);
        if (!text)
            return std::nullopt;
        bool ok = false;
        const int value = text->toInt(&ok);
        if (!ok || value < low || value > high) {
            why = QCoreApplication::translate("LogCommand", "%1 väntar ett tal %2-%3, fick: %4").arg(name).arg(low).arg(high).arg(*text);
            return std::nullopt;
        }
        return value;
    };
    // A bad date sets why but returns the invalid QDate, which counts as absent in the checks
    // below.
    const auto date = [&](const QString& name) {
        const std::optional<QString> text = TakeOption(args, name, missing);
        if (!text)
            return QDate();
        const QDate day = QDate::fromString(*text, Qt::ISODate);
        if (!day.isValid())
            why = QStringLiteral("%1 väntar ett datum ÅÅÅÅ-MM-DD, fick: %2").arg(name, *text);
        return day;
    };
    period.Year = number(QStringLiteral("--year"), 1980, 2100);
    if (withMonth)
        period.Month = number(QStringLiteral("--month"), 1, 12);
    period.From = date(QStringLiteral("--from"));
    period.To = date(QStringLiteral("--to"));
    // The checks run in order and keep only the first reason; a parse error set above beats all of
    // them.
    if (missing && why.isEmpty())
        why = QStringLiteral("ett val saknar sitt värde");
    if (why.isEmpty() && period.Month && !period.Year)
        why = QStringLiteral("--month gäller ett år: ange --year också");
    // A year and a date range exclude each other, while --from or --to alone is accepted.
    if (why.isEmpty() && period.Year && (period.From.isValid() || period.To.isValid()))
        why = QStringLiteral("ange antingen --year eller --from och --to");
    // Equal dates pass this check.
    if (why.isEmpty() && period.From.isValid() && period.To.isValid() && period.To < period.From)
        why = QStringLiteral("--to ligger före --from");
    if (!why.isEmpty())
        return std::nullopt;
    return period;
}

void PrintText(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}
