/*
 * Tests how personal camera positions leave the program: as the raw record stream for a device, as
 * the backup record form, and as a KML map file. A small tree parser built on QXmlStreamReader
 * turns the written map into Element nodes, so checks can be written as lookups by tag. The KML
 * fixture sets an icon URL and reparses the whole file on every export. The TemporaryRoots fixture
 * saves and restores TMP, TMPDIR and TEMP around the tests of PersonalCamKmlPath.
 */
#include "cameras/PersonalCams.h"
#include "database/RecordConversions.h"
#include "config/InstallationSettings.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Clearing flag bit 0x01 is what makes an entry inactive for the code under test.
FileRecord Position(float lat, float lon, uint8_t bearing, bool active = true)
{
    FileRecord record = KameraPosToFileRecord(KameraPos{lat, lon, 70, bearing});
    if (!active)
        record.Flags &= ~0x01;
    return record;
}

// An element of the written document with its children, enough to look things up by name.
struct Element {
    QString name;
    QString ns;
    QString id;
    QString text; // own text and that of every descendant
    std::vector<Element> children;

    // Searches all descendants, not just children, depth first; a match's own subtree is searched
    // too, so nested matches appear after their parents.
    std::vector<const Element*> All(const QString& tag) const
    {
        std::vector<const Element*> found;
        for (const Element& child : children) {
            if (child.name == tag)
                found.push_back(&child);
            const auto deeper = child.All(tag);
            found.insert(found.end(), deeper.begin(), deeper.end());
        }
        return found;
    }
    // Only the first direct child with that tag is returned; a missing tag yields one shared empty
    // Element, so chained lookups end in empty text instead of failing.
    const Element& operator[](const QString& tag) const
    {
        for (const Element& child : children)
            if (child.name == tag)
                return child;
        static const Element none;
        return none;
    }
};

// Expects the reader to be on a start element. Each nested element is read by a recursive call
// that consumes its own end element, so this loop stops at this element's end; whitespace-only
// text is dropped.
Element ReadElement(QXmlStreamReader& xml)
{
    Element element{xml.name().toString(), xml.namespaceUri().toString(),
                    xml.attributes().value(QStringLiteral("id")).toString(), {}, {}};
    while (xml.readNext() != QXmlStreamReader::EndElement && !xml.hasError()) {
        if (xml.isStartElement()) {
            element.children.push_back(ReadElement(xml));
            element.text += element.children.back().text;
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            element.text += xml.text();
        }
    }
    return element;
}

// Runs with a Swedish default locale, where the decimal mark is a comma.
class SwedishLocale {
public:
    SwedishLocale() { QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden)); }
    // Restores the C locale, not whatever default was set before.
    ~SwedishLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(PersonalCamToStream, WritesOnlyTheActiveEntries)
{
    TVigilPelkor ab;
    QByteArray stream("left over");
    // The stream starts non-empty so that the last case can show that a failed call clears it.
    EXPECT_FALSE(ab.PersonalCamToStream(stream)) << "empty list";

    ab.PersonalCamList = {Position(57.5f, 12.0f, 1), Position(58.0f, 13.0f, 2, false)};
    ASSERT_TRUE(ab.PersonalCamToStream(stream));
    // Only the active first entry is written: 330 bytes, equal to that record's raw bytes in the
    // list.
    ASSERT_EQ(stream.size(), 330);
    EXPECT_EQ(stream, QByteArray(reinterpret_cast<const char*>(&ab.PersonalCamList[0]), 330));

    ab.PersonalCamList = {Position(58.0f, 13.0f, 2, false)};
    // A list holding only inactive entries counts as empty, giving false and an empty stream.
    EXPECT_FALSE(ab.PersonalCamToStream(stream));
    EXPECT_TRUE(stream.isEmpty());
}

TEST(PersonalCamRecords, TheBackupFormKeepsInactiveEntriesToo)
{
    const std::vector<FileRecord> list = {Position(57.5f, 12.0f, 1, false), Position(58.0f, 13.0f, 2)};
    // With false, every entry is kept (660 bytes for two); with true, the inactive one is dropped,
    // leaving 330.
    EXPECT_EQ(PersonalCamRecords(list, false).size(), 660);
    EXPECT_EQ(PersonalCamRecords(list, true).size(), 330);
}

class PersonalCamToKML : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallationSettings settings;
        settings.KmlIconUrl = QStringLiteral("https://icons.example/track.png");
        ab.SetInstallation(settings);
    }

    Element Export()
    {
        EXPECT_TRUE(ab.PersonalCamToKML(path)) << qPrintable(ab.ErrorString);
        const QByteArray text = ReadAll(path);
        EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QXmlStreamReader xml(text);
        xml.readNextStartElement();
        const Element root = ReadElement(xml);
        EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
        return root;
    }

    QTemporaryDir dir;
    // Built from dir, so dir must stay declared above it, because members are initialised in
    // declaration order.
    QString path = dir.filePath(QStringLiteral("pelkorloader.kml"));
    TVigilPelkor ab;
};

TEST_F(PersonalCamToKML, AnEmptyListGivesTheTwentyFourStylesAndNoPlacemark)
{
    const Element kml = Export();
    EXPECT_EQ(kml.name, QStringLiteral("kml"));
    EXPECT_EQ(kml.ns, QStringLiteral("http://earth.google.com/kml/2.0"));
    const Element& document = kml[QStringLiteral("Document")];
    // Twenty-four Style and StyleMap children and no Placemark; the indices checked below fit
    // three blocks of eight: dn_track0–7, dh_track0–7, then mtrack0–7.
    ASSERT_EQ(document.children.size(), 24u);
    EXPECT_TRUE(kml.All(QStringLiteral("Placemark")).empty());

    const Element& style = document.children[11];
    EXPECT_EQ(style.name, QStringLiteral("Style"));
    EXPECT_EQ(style.id, QStringLiteral("dh_track3"));
    EXPECT_EQ(style[QStringLiteral("IconStyle")][QStringLiteral("scale")].text, QStringLiteral("1.6"));
    EXPECT_EQ(style[QStringLiteral("IconStyle")][QStringLiteral("heading")].text, QStringLiteral("135"));
    EXPECT_EQ(style[QStringLiteral("IconStyle")][QStringLiteral("Icon")][QStringLiteral("href")].text,
              QStringLiteral("https://icons.example/track.png"));
    EXPECT_EQ(document.children[0].id, QStringLiteral("dn_track0"));
    EXPECT_EQ(document.children[0][QStringLiteral("IconStyle")][QStringLiteral("scale")].text, QStringLiteral("1.2"));
    const Element& map = document.children[23];
    EXPECT_EQ(map.name, QStringLiteral("StyleMap"));
    EXPECT_EQ(map.id, QStringLiteral("mtrack7"));
    ASSERT_EQ(map.children.size(), 2u);
    EXPECT_EQ(map.children[0][QStringLiteral("key")].text, QStringLiteral("normal"));
    EXPECT_EQ(map.children[0][QStringLiteral("styleUrl")].text, QStringLiteral("#dn_track7"));
    EXPECT_EQ(map.children[1][QStringLiteral("key")].text, QStringLiteral("highlight"));
    EXPECT_EQ(map.children[1][QStringLiteral("styleUrl")].text, QStringLiteral("#dh_track7"));
}

TEST_F(PersonalCamToKML, PlacemarksUseAFullStopWhateverTheLocale)
{
    // Under this locale a number formatted with the default locale would get a comma, which would
    // break the coordinate tuples.
    const SwedishLocale swedish;
    ab.PersonalCamList = {Position(57.41932f, 11.5798f, 3), Position(-33.5f, -70.25f, 5, false)};
    const Element kml = Export();
    const auto placemarks = kml.All(QStringLiteral("Placemark"));
    ASSERT_EQ(placemarks.size(), 2u) << "inactive entries are shown too";
    const Element& first = *placemarks[0];
    EXPECT_EQ(first[QStringLiteral("name")].text, QStringLiteral("Egen position nr: 1"));
    EXPECT_EQ(first[QStringLiteral("styleUrl")].text, QStringLiteral("#mtrack1"));
    // Coordinates run longitude, latitude, altitude, with five decimals each.
    EXPECT_EQ(first[QStringLiteral("Point")][QStringLiteral("coordinates")].text, QStringLiteral("11.57980,57.41932,0"));
    EXPECT_TRUE(first[QStringLiteral("description")].text.startsWith(QStringLiteral("Lat: 57.41932 Lon: 11.57980")))
        << qPrintable(first[QStringLiteral("description")].text);

    const Element& second = *placemarks[1];
    EXPECT_EQ(second[QStringLiteral("name")].text, QStringLiteral("Egen position nr: 2"));
    EXPECT_EQ(second[QStringLiteral("styleUrl")].text, QStringLiteral("#mtrack0")) << "invalid bearing";
    EXPECT_EQ(second[QStringLiteral("Point")][QStringLiteral("coordinates")].text, QStringLiteral("-70.25000,-33.50000,0"));
}

TEST_F(PersonalCamToKML, ASecondRunReplacesTheFile)
{
    ab.PersonalCamList = {Position(57.5f, 12.0f, 1), Position(58.0f, 13.0f, 2)};
    // Each Export parses the file afresh, so the count of one shows the file was replaced, not
    // appended to.
    EXPECT_EQ(Export().All(QStringLiteral("Placemark")).size(), 2u);
    ab.PersonalCamList.pop_back();
    EXPECT_EQ(Export().All(QStringLiteral("Placemark")).size(), 1u);
}

TEST_F(PersonalCamToKML, AFileThatCannotBeWrittenIsReported)
{
    // The parent folders do not exist, so the write fails.
    EXPECT_FALSE(ab.PersonalCamToKML(dir.filePath(QStringLiteral("no/such/folder/x.kml"))));
    EXPECT_FALSE(ab.ErrorString.isEmpty());
}

// Group and other permission bits; when masking with them leaves nothing, the entry is owner-only.
constexpr QFileDevice::Permissions Others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::WriteOther | QFile::ExeOther;

// The temporary-folder variables, each pointed at a folder of the test, restored afterwards.
class TemporaryRoots : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            saved[i] = qgetenv(names[i]);
    }
    // A variable saved as empty is unset, so one that was set but empty ends up unset as well.
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            if (saved[i].isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved[i]);
    }
    // Creates the subfolder on first use; later calls return the same path, so results can be
    // compared against it.
    QString Root(const char* name) const
    {
        const QString path = roots.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return path;
    }
    const char* names[3] = {"TMP", "TMPDIR", "TEMP"};
    QByteArray saved[3];
    QTemporaryDir roots;
};

TEST_F(TemporaryRoots, TheMapFileLiesInAPrivateFolderUnderTheTemporaryFolderVariablesInOrder)
{
    qunsetenv("TMP");
    qputenv("TMPDIR", Root("b").toLocal8Bit());
    qputenv("TEMP", Root("c").toLocal8Bit());
    QString error;
    // With TMP unset, TMPDIR is used ahead of TEMP, and the file sits in a new subfolder of it.
    const QString underB = PersonalCamKmlPath(error);
    ASSERT_FALSE(underB.isEmpty()) << qPrintable(error);
    const QFileInfo file(underB);
    EXPECT_EQ(file.fileName(), QStringLiteral("pelkorloader.kml"));
    const QFileInfo folder(file.absolutePath());
    EXPECT_EQ(folder.absolutePath(), Root("b"));
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("pelkorloader-")));
    EXPECT_NE(folder.fileName(), QStringLiteral("pelkorloader-XXXXXX"));
    EXPECT_EQ(folder.permissions() & Others, QFileDevice::Permissions()) << "owner-only";
    EXPECT_EQ(PersonalCamKmlPath(error), underB) << "a second run overwrites the same file";

    // Once TMP is set it wins over TMPDIR, so the next call puts the map file under a.
    qputenv("TMP", Root("a").toLocal8Bit());
    EXPECT_EQ(QFileInfo(QFileInfo(PersonalCamKmlPath(error)).absolutePath()).absolutePath(), Root("a"));
}

TEST_F(TemporaryRoots, ALinkPlantedInTheSharedFolderIsNeverWrittenThrough)
{
    const QString shared = Root("shared");
    qputenv("TMP", shared.toLocal8Bit());
    const QString victim = roots.filePath(QStringLiteral(".profile"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("export PATH\n");
    }
    // Another user plants links at the fixed name and, guessing, in the program's folder.
    ASSERT_TRUE(QFile::link(victim, QDir(shared).filePath(QStringLiteral("pelkorloader.kml"))));
    QString error;
    const QString path = PersonalCamKmlPath(error);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(error);
    // A second link is placed at the very path the export will use, inside the program's own
    // folder.
    ASSERT_TRUE(QFile::link(victim, path));

    TVigilPelkor ab;
    ab.PersonalCamList = {Position(57.41932f, 11.5798f, 3)};
    // The export must replace the link with a regular owner-only file and leave the link's target
    // untouched.
    ASSERT_TRUE(ab.PersonalCamToKML(PersonalCamKmlPath(error))) << qPrintable(ab.ErrorString);
    EXPECT_EQ(ReadAll(victim), "export PATH\n");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(ReadAll(path).contains("<kml"));
    EXPECT_EQ(QFileInfo(path).permissions() & Others, QFileDevice::Permissions());
}

// The map file is for this run only: its folder goes when the program ends.
TEST_F(TemporaryRoots, TheMapFolderIsRemovedWhenTheProgramEnds)
{
    qputenv("TMP", Root("run").toLocal8Bit());
    // The child process exits with 0 only if the path, the export and the file all check out; the
    // parent then checks what is left behind.
    EXPECT_EXIT(
        {
            QString error;
            const QString path = PersonalCamKmlPath(error);
            TVigilPelkor ab;
            ab.PersonalCamList = {Position(57.41932f, 11.5798f, 3)};
            std::exit(!path.isEmpty() && ab.PersonalCamToKML(path) && QFileInfo::exists(path) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Hidden entries are counted too, so even a dot-named leftover fails the check; the message
    // lists only the visible ones.
    EXPECT_TRUE(QDir(Root("run")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << qPrintable(QDir(Root("run")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' '));
}
