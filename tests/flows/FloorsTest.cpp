// The core is built in floors, and the README's layout table is the one place that says which
// folder stands on which floor. This test reads that table and the include lines of the core: an
// include from a lower floor to a higher one drags the whole top into every build of the lower
// one and hides who depends on whom, and two folders that include each other are one subsystem
// in two places.

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString CoreFolder = QStringLiteral(PELKOR_SOURCE_DIR "/src/core/");

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Rows of the form "| 4. subsystems | `database`, `firmware` | ... |": the number is the floor,
// every back-quoted name in the second cell a folder of the core (front doors live outside it).
QMap<QString, int> FloorsFromReadme()
{
    static const QRegularExpression row(QStringLiteral("^\\|\\s*(\\d+)\\.[^|]*\\|([^|]*)\\|"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QMap<QString, int> floors;
    for (auto rows = row.globalMatch(ReadText(QStringLiteral(PELKOR_SOURCE_DIR "/README.md"))); rows.hasNext();) {
        const auto match = rows.next();
        for (auto names = quoted.globalMatch(match.captured(2)); names.hasNext();)
            floors.insert(names.next().captured(1), match.captured(1).toInt());
    }
    return floors;
}

// Folder-to-folder include lines of the core, as "folder/File.h includes other/Header.h".
struct Include {
    QString fromFolder;
    QString toFolder;
    QString line;
};

QList<Include> CoreIncludes()
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"/]+)/[^\"]+\""),
                                            QRegularExpression::MultilineOption);
    QList<Include> found;
    QDirIterator files(CoreFolder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(CoreFolder.size());
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        for (auto match = include.globalMatch(ReadText(path)); match.hasNext();) {
            const auto m = match.next();
            if (m.captured(1) != folder)
                found.append({folder, m.captured(1), relative + QStringLiteral(" includes ") + m.captured(0).trimmed()});
        }
    }
    return found;
}

} // namespace

TEST(Floors, EveryCoreFolderHasAFloorInTheReadme)
{
    const QMap<QString, int> floors = FloorsFromReadme();
    const QStringList folders = QDir(CoreFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GT(folders.size(), 10);
    for (const QString& folder : folders)
        EXPECT_TRUE(floors.contains(folder)) << qPrintable(folder) << " is missing from the README's floor table";
}

TEST(Floors, NoLowerFloorIncludesAHigherOne)
{
    const QMap<QString, int> floors = FloorsFromReadme();
    const QList<Include> includes = CoreIncludes();
    ASSERT_GT(includes.size(), 100);
    for (const Include& include : includes) {
        if (!floors.contains(include.fromFolder) || !floors.contains(include.toFolder))
            continue; // a folder without a floor fails the test above
        EXPECT_LE(floors.value(include.toFolder), floors.value(include.fromFolder)) << qPrintable(include.line);
    }
}

TEST(Floors, NoTwoFoldersIncludeEachOther)
{
    QMap<QPair<QString, QString>, QString> firstLine;
    for (const Include& include : CoreIncludes())
        firstLine.insert({include.fromFolder, include.toFolder}, include.line);
    for (auto it = firstLine.cbegin(); it != firstLine.cend(); ++it) {
        const auto back = firstLine.constFind({it.key().second, it.key().first});
        if (it.key().first < it.key().second && back != firstLine.cend())
            ADD_FAILURE() << qPrintable(it.value()) << " and " << qPrintable(back.value());
    }
}
