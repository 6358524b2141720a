/*
 * Checks the local SQLite store: where it is created and with what permissions, how Require
 * migrates a subsystem's schema step by step, and what happens when a step fails or the file is
 * newer, damaged or foreign. It also checks how InTransaction rolls back and that a symbolic link
 * is refused. Each test opens a store on a file in a temporary folder. The helpers add and list
 * notes through the store's own connection, so they see what the store committed. A schema is a
 * name and a list of steps, and step i brings the subsystem from version i to i+1.
 */
#include "store/LocalStore.h"

#include "DataHome.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A subsystem that added a column in its second version.
StoreSchema NotesSchema(int versions = 2)
{
    StoreSchema schema{QStringLiteral("notes"), {}};
    schema.Migrations.push_back({QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)")});
    schema.Migrations.push_back({QStringLiteral("ALTER TABLE notes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0"),
                                 QStringLiteral("UPDATE notes SET pinned = 1 WHERE text = 'keep'")});
    // Truncating the step list gives the schema as an older program knew it: with 1, only the
    // table is created and version 1 is the newest it asks for.
    schema.Migrations.resize(size_t(versions));
    return schema;
}

QStringList Texts(const LocalStore& store)
{
    QSqlQuery query(store.Database());
    QStringList texts;
    // Ordered by id, so texts come back in the order they were added.
    query.exec(QStringLiteral("SELECT text FROM notes ORDER BY id"));
    while (query.next())
        texts << query.value(0).toString();
    return texts;
}

bool AddNote(LocalStore& store, const QString& text)
{
    QSqlQuery query(store.Database());
    query.prepare(QStringLiteral("INSERT INTO notes (text) VALUES (?)"));
    query.addBindValue(text);
    return query.exec();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT returns only from this helper, which is why the helper returns void; the
    // calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(LocalStore, LivesUnderXdgDataHomeOwnerOnly)
{
    QTemporaryDir dir;
    // The store's default location follows XDG_DATA_HOME, here the temporary folder, for as long
    // as home lives.
    const DataHome home(dir.path().toLocal8Bit());
    LocalStore store;
    QString error;
    ASSERT_TRUE(store.Open(error)) << qPrintable(error);
    EXPECT_EQ(store.Path(), dir.filePath(QStringLiteral("pelkorloader/pelkorloader.sqlite")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(store.Path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("pelkorloader"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(LocalStore, AnExistingFileOpenToOthersIsMadeOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    {
        LocalStore store(path);
        QString error;
        ASSERT_TRUE(store.Open(error));
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    LocalStore store(path);
    QString error;
    ASSERT_TRUE(store.Open(error));
    // Opening again must remove the read access that others and the group were given.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(LocalStore, MigratesFromEmptyToTheNewestVersion)
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("store.sqlite")));
    QString error;
    ASSERT_TRUE(store.Open(error));
    // A subsystem the store has never migrated reports version 0.
    EXPECT_EQ(store.Version(QStringLiteral("notes")), 0);
    ASSERT_TRUE(store.Require(NotesSchema(), error)) << qPrintable(error);
    EXPECT_EQ(store.Version(QStringLiteral("notes")), 2);
    ASSERT_TRUE(AddNote(store, QStringLiteral("x")));
    // Asking again changes nothing.
    ASSERT_TRUE(store.Require(NotesSchema(), error));
    EXPECT_EQ(Texts(store), QStringList{QStringLiteral("x")});
}

TEST(LocalStore, MigratesFromVersionOneKeepingItsData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    QString error;
    {
        LocalStore old(path);
        ASSERT_TRUE(old.Open(error));
        // Only the first step runs, so the file is left at version 1 with no pinned column.
        ASSERT_TRUE(old.Require(NotesSchema(1), error));
        ASSERT_TRUE(AddNote(old, QStringLiteral("keep")));
        // Text that looks like SQL is only ever a value.
        ASSERT_TRUE(AddNote(old, QStringLiteral("'); DROP TABLE notes; --")));
    }
    LocalStore store(path);
    ASSERT_TRUE(store.Open(error));
    EXPECT_EQ(store.Version(QStringLiteral("notes")), 1);
    // Only step 2 runs now, over the rows already there.
    ASSERT_TRUE(store.Require(NotesSchema(), error)) << qPrintable(error);
    EXPECT_EQ(store.Version(QStringLiteral("notes")), 2);
    EXPECT_EQ(Texts(store), (QStringList{QStringLiteral("keep"), QStringLiteral("'); DROP TABLE notes; --")}));
    QSqlQuery pinned(store.Database());
    ASSERT_TRUE(pinned.exec(QStringLiteral("SELECT count(*) FROM notes WHERE pinned = 1")) && pinned.next());
    // Only the note reading 'keep' is pinned, which shows that step 2's UPDATE ran over the old
    // rows.
    EXPECT_EQ(pinned.value(0).toInt(), 1);
}

TEST(LocalStore, AFailingStepLeavesThePreviousVersion)
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("store.sqlite")));
    QString error;
    ASSERT_TRUE(store.Open(error));
    StoreSchema broken = NotesSchema();
    // The bad statement comes after the ALTER and UPDATE of step 2, so the test shows that the
    // whole step is undone, not only the failing statement.
    broken.Migrations[1].append(QStringLiteral("THIS IS NOT SQL"));
    EXPECT_FALSE(store.Require(broken, error));
    EXPECT_FALSE(error.isEmpty());
    // Step 1 was committed on its own and stays.
    EXPECT_EQ(store.Version(QStringLiteral("notes")), 1);
    QSqlQuery columns(store.Database());
    ASSERT_TRUE(columns.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('notes') WHERE name = 'pinned'")));
    ASSERT_TRUE(columns.next());
    // The ALTER of the failed step left no column behind.
    EXPECT_EQ(columns.value(0).toInt(), 0);
}

TEST(LocalStore, RefusesAStoreOfANewerProgram)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    QString error;
    {
        LocalStore newer(path);
        ASSERT_TRUE(newer.Open(error));
        ASSERT_TRUE(newer.Require(NotesSchema(2), error));
    }
    LocalStore store(path);
    ASSERT_TRUE(store.Open(error));
    // The file is at version 2, but this schema knows only one step, so Require refuses and says
    // why.
    EXPECT_FALSE(store.Require(NotesSchema(1), error));
    EXPECT_TRUE(error.contains(QStringLiteral("nyare version"))) << qPrintable(error);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// A file the store cannot use is refused, kept whole under another name, and never written; the
// next open starts afresh.
TEST(LocalStore, RefusesADamagedOrForeignFileAndKeepsItAside)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const QString& path) { WriteFileBytes(path, QByteArray(4096, 'x')); }, "skadad"},
        {"damaged pages",
         [](const QString& path) {
             {
                 LocalStore good(path);
                 QString error;
                 ASSERT_TRUE(good.Open(error));
                 ASSERT_TRUE(good.Require(NotesSchema(), error));
                 // 200 notes of 100 characters spread the data well past the first 4096 bytes.
                 for (int i = 0; i < 200; ++i)
                     ASSERT_TRUE(AddNote(good, QString(100, QLatin1Char('n'))));
             }
             QByteArray bytes = ReadAll(path);
             // The first 4096 bytes, where SQLite keeps its header, are left alone, so the file
             // still starts like a database; everything after them is overwritten.
             for (qsizetype i = 4096; i < bytes.size(); ++i)
                 bytes[i] = char(0xA5);
             WriteFileBytes(path, bytes);
         },
         "skadad"},
        {"another program's database",
         [](const QString& path) {
             // A connection of its own name, so it never shares the store's connection.
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
             db.setDatabaseName(path);
             ASSERT_TRUE(db.open());
             QSqlQuery(db).exec(QStringLiteral("CREATE TABLE photos (name TEXT)"));
             db.close();
             // The handle is dropped first because removeDatabase expects no QSqlDatabase to be
             // using the connection any more.
             db = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
         },
         "inte PelkorLoaders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        c.make(path);
        // Taken before Open, so the copy kept aside can be compared byte for byte.
        const QByteArray before = ReadAll(path);
        QString error;
        {
            LocalStore store(path);
            EXPECT_FALSE(store.Open(error));
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << qPrintable(error);
            ASSERT_FALSE(store.MovedAside().isEmpty());
            EXPECT_TRUE(error.contains(store.MovedAside()));
            EXPECT_EQ(ReadAll(store.MovedAside()), before);
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        // With the bad file gone, a new store at the same path opens empty.
        LocalStore fresh(path);
        ASSERT_TRUE(fresh.Open(error)) << qPrintable(error);
        ASSERT_TRUE(fresh.Require(NotesSchema(), error));
        EXPECT_TRUE(Texts(fresh).isEmpty());
        // Exactly two files remain: the copy kept aside and the new store.
        EXPECT_EQ(FilesIn(dir.path()).size(), 2);
    }
}

TEST(LocalStore, ATransactionThatGivesUpLeavesNothing)
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("store.sqlite")));
    QString error;
    ASSERT_TRUE(store.Open(error));
    ASSERT_TRUE(store.Require(NotesSchema(), error));
    // When the body returns false, InTransaction returns false with the reason the body set, and
    // the insert is rolled back.
    EXPECT_FALSE(store.InTransaction(
        [&](QString& why) {
            AddNote(store, QStringLiteral("half"));
            why = QStringLiteral("avbruten");
            return false;
        },
        error));
    EXPECT_EQ(error, QStringLiteral("avbruten"));
    // An exception from the body passes out of InTransaction, and that insert is rolled back too,
    // as the empty list below shows.
    EXPECT_THROW(store.InTransaction(
                     [&](QString&) -> bool {
                         AddNote(store, QStringLiteral("thrown"));
                         throw std::runtime_error("boom");
                     },
                     error),
                 std::runtime_error);
    EXPECT_TRUE(Texts(store).isEmpty());
}

TEST(LocalStore, NeverFollowsALink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    WriteFileBytes(target, "keep");
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    // The store path is a symbolic link to another file.
    ASSERT_TRUE(QFile::link(target, path));
    LocalStore store(path);
    QString error;
    EXPECT_FALSE(store.Open(error));
    // Open fails without writing through the link.
    EXPECT_EQ(ReadAll(target), QByteArray("keep"));
}
