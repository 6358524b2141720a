// The core is built in floors: the flows on top, the subsystems below them, the serial port at the
// bottom. A lower floor that includes a higher one drags the whole top into every build of it and
// hides who depends on whom.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Forbidden {
    const char* folder;
    QStringList prefixes;
};

QStringList IncludesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    for (auto match = include.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
        found << match.next().captured(1);
    return found;
}

} // namespace

TEST(Floors, NoLowerFloorIncludesAHigherOne)
{
    const QString core = QStringLiteral(PELKOR_SOURCE_DIR "/src/core/");
    const QStringList top = {QStringLiteral("flows/"), QStringLiteral("app/")};
    const Forbidden rules[] = {
        {"config", top},   {"seams", top},    {"device", top}, {"flash", top},    {"net", top},
        {"server", top},   {"database", top}, {"firmware", top}, {"drivelog", top}, {"settings", top},
        {"cameras", top},  {"serial", top + QStringList{QStringLiteral("net/"), QStringLiteral("config/")}},
        {"app", {QStringLiteral("flows/")}},
    };
    int filesRead = 0;
    for (const Forbidden& rule : rules) {
        QDirIterator files(core + QLatin1String(rule.folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            ++filesRead;
            for (const QString& included : IncludesOf(path)) {
                for (const QString& prefix : rule.prefixes)
                    EXPECT_FALSE(included.startsWith(prefix)) << qPrintable(path) << " includes " << qPrintable(included);
            }
        }
    }
    EXPECT_GT(filesRead, 100);
}
