/*
 * Opens and guards the program's SQLite store. Open checks the path with lstat, tightens its mode
 * or creates it owner-only, then opens a connection under a name unique to this object and hands
 * over to Prepare. Prepare checks integrity, stamps a fresh file with the application id, store
 * format and the store_schemas table, and rejects foreign or newer files. Refuse closes the
 * connection and moves a rejected file and its journal files aside. After a successful Open,
 * Require runs each schema's pending steps through InTransaction, recording the new version in
 * store_schemas within the same transaction.
 */
#include "store/LocalStore.h"

#include "common/Translated.h"
#include "config/PrivateFiles.h"
#include "config/UserFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks the file as ours in SQLite's header ("PLKR"): a database of any other program is foreign.
constexpr int ApplicationId = 0x504C4B52;
// The layout of the store's own bookkeeping (the table of schema versions).
constexpr int StoreFormat = 1;
// Another process (the window and the command line side by side) may hold the file a moment.
const QString BusyTimeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");

const char* const Context = "LocalStore";

QString NewConnectionName()
{
    // The counter is shared by all threads. Together with the thread id it keeps each object's Qt
    // connection name distinct, since Qt needs distinct names within a process.
    static std::atomic<quint64> next{0};
    return QStringLiteral("pelkorstore-%1-%2")
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
        .arg(next.fetch_add(1));
}

bool HasSqliteHeader(const QString& path)
{
    QFile file(path);
    // Compares the first 16 bytes with SQLite's header string, whose 16th byte is the terminating
    // nul. A shorter or unreadable file fails.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// A free name beside path for a file that is kept but no longer used.
QString AsideName(const QString& path)
{
    // The aside name is the path plus a timestamp, with -2, -3 and so on added while that name is
    // taken. isSymLink also catches a dangling link, which exists() reports as absent.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".trasig-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".trasig-%1-%2").arg(stamp).arg(n);
    return aside;
}

QVariant Scalar(const QSqlDatabase& db, const QString& sql, bool& ok)
{
    QSqlQuery query(db);
    // ok is false when the statement fails or returns no row, and the value is then null.
    ok = query.exec(sql) && query.next();
    return ok ? query.value(0) : QVariant();
}

} // namespace

QString StoreErrorText(const QSqlDatabase& db)
{
    const QString text = db.lastError().text().trimmed();
    // An empty driver text falls back to a translated fixed text, so the message is never blank.
    return text.isEmpty() ? Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "okänt fel")) : text;
}

QString LocalStore::DefaultPath()
{
    return QDir(ProgramDataFolder()).filePath(QStringLiteral("pelkorloader.sqlite"));
}

LocalStore::LocalStore(QString path)
    : FilePath(std::move(path))
    , ConnectionName(NewConnectionName())
{
}

LocalStore::~LocalStore()
{
    // The handle is closed and released before removeDatabase, because Qt warns while a
    // QSqlDatabase still refers to the connection.
    if (Db.isValid())
        Db.close();
    Db = QSqlDatabase();
    if (QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::removeDatabase(ConnectionName);
}

bool LocalStore::IsOpen() const
{
    return Db.isValid() && Db.isOpen();
}

bool LocalStore::Open(QString& error)
{
    // Cleared on every call, so MovedAside names only a file refused by this call. A store that is
    // already open returns at once.
    Aside.clear();
    if (IsOpen())
        return true;
    if (!PrivateFiles::MakeOwnerOnlyFolder(QFileInfo(FilePath).absolutePath(), error))
        return false;
    const QByteArray name = QFile::encodeName(FilePath);
    struct stat info {};
    // lstat examines a link itself rather than its target.
    if (::lstat(name.constData(), &info) == 0) {
        // A link could lead the writes anywhere, and someone else's file is not ours to change.
        if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
            error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "%1 är inte en egen fil för den här användaren"))
                        .arg(FilePath);
            return false;
        }
        // Any group or other permission bit is removed by setting 0600.
        if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0600) != 0) {
            error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "Kan inte göra %1 privat")).arg(FilePath);
            return false;
        }
        // An empty file passes, since SQLite treats it as a new database. Anything else must start
        // with the SQLite header, or it is moved aside.
        if (info.st_size > 0 && !HasSqliteHeader(FilePath))
            return Refuse(Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "Den lokala databasen %1 är skadad")).arg(FilePath),
                          error);
    } else {
        // Created owner-only before SQLite sees it; its journal files take the same mode.
        const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        // O_EXCL fails if anything, a link included, appeared at the path after lstat, so no
        // existing file is taken over here.
        if (fd < 0) {
            error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "Kan inte skapa %1")).arg(FilePath);
            return false;
        }
        ::close(fd);
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore",
                                                      "Qt:s SQLite-drivrutin saknas (paketet libqt6sql6-sqlite)"));
        return false;
    }
    Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    Db.setDatabaseName(FilePath);
    Db.setConnectOptions(BusyTimeout);
    // A failed open releases the connection name so that a later Open can add it again.
    if (!Db.open()) {
        error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "Kan inte öppna den lokala databasen %1: %2"))
                    .arg(FilePath, StoreErrorText(Db));
        Db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName);
        return false;
    }
    return Prepare(error);
}

bool LocalStore::Prepare(QString& error)
{
    const QString damaged =
        Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "Den lokala databasen %1 är skadad")).arg(FilePath);
    bool ok = false;
    // quick_check answers with the single row "ok" on a sound file. Any other answer, or a failed
    // query, counts as damage and the file is moved aside.
    const QVariant check = Scalar(Db, QStringLiteral("PRAGMA quick_check"), ok);
    if (!ok || check.toString() != QStringLiteral("ok"))
        return Refuse(damaged, error);
    // Each later read runs only while the previous one succeeded, and any failure counts as
    // damage.
    const int application = Scalar(Db, QStringLiteral("PRAGMA application_id"), ok).toInt();
    const int format = ok ? Scalar(Db, QStringLiteral("PRAGMA user_version"), ok).toInt() : 0;
    const int objects = ok ? Scalar(Db, QStringLiteral("SELECT count(*) FROM sqlite_master"), ok).toInt() : 0;
    if (!ok)
        return Refuse(damaged, error);
    // A fresh file has application id 0 and no objects. It gets the id, store format 1 and an
    // empty store_schemas table in one transaction.
    if (application == 0 && objects == 0) {
        const bool made = InTransaction(
            [&](QString&) {
                QSqlQuery query(Db);
                return query.exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId))
                       && query.exec(QStringLiteral("PRAGMA user_version = %1").arg(StoreFormat))
                       && query.exec(QStringLiteral(
                           "CREATE TABLE store_schemas (name TEXT PRIMARY KEY, version INTEGER NOT NULL)"));
            },
            error);
        if (!made)
            return false;
    } else if (application != ApplicationId) {
        // Any other id, or id 0 with objects already present, marks another program's database,
        // which is moved aside.
        return Refuse(Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "%1 är inte PelkorLoaders lokala databas"))
                          .arg(FilePath),
                      error);
    } else if (format > StoreFormat) {
        // A newer format is still a valid store, so it is closed but left in place instead of
        // moved aside.
        error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore",
                                                      "Den lokala databasen %1 är skapad av en nyare version av programmet"))
                    .arg(FilePath);
        Db.close();
        return false;
    }
    QSqlQuery pragma(Db);
    // SQLite enforces foreign keys only when a connection enables them, so this runs on each open.
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        error = StoreErrorText(Db);
        return false;
    }
    return true;
}

bool LocalStore::Refuse(const QString& why, QString& error)
{
    // The connection is dropped before the rename so nothing here still holds the file.
    if (Db.isValid())
        Db.close();
    Db = QSqlDatabase();
    if (QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::removeDatabase(ConnectionName);
    // Kept whole under another name, with the journal that may belong to it, and never written.
    const QString aside = AsideName(FilePath);
    // If the main file cannot be renamed it stays in place and Aside stays empty.
    if (!QFile::rename(FilePath, aside)) {
        error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore", "%1 och används inte; den kunde inte flyttas undan"))
                    .arg(why);
        return false;
    }
    // Journal files follow under the same new name; a failed rename of one of them is not
    // reported.
    for (const QString& sidecar : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(FilePath + sidecar))
            QFile::rename(FilePath + sidecar, aside + sidecar);
    Aside = aside;
    error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore",
                                                  "%1 och används inte. Den finns kvar som %2; nästa gång skapas en ny."))
                .arg(why, aside);
    return false;
}

int LocalStore::Version(const QString& schema) const
{
    QSqlQuery query(Db);
    query.prepare(QStringLiteral("SELECT version FROM store_schemas WHERE name = ?"));
    query.addBindValue(schema);
    // Returns 0 when there is no row or the query fails.
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

bool LocalStore::Require(const StoreSchema& schema, QString& error)
{
    // For example, with version 1 stored and three steps, the steps at index 1 and 2 run,
    // recording versions 2 and then 3.
    const int current = Version(schema.Name);
    if (current > schema.NewestVersion()) {
        error = Translated(Context, QT_TRANSLATE_NOOP("LocalStore",
                                                      "Den lokala databasen %1 är skapad av en nyare version av programmet"))
                    .arg(FilePath);
        return false;
    }
    // Each step commits on its own, so a failure stops the loop and keeps the earlier steps.
    for (int step = current; step < schema.NewestVersion(); ++step) {
        const bool done = InTransaction(
            [&](QString& why) {
                QSqlQuery query(Db);
                for (const QString& statement : schema.Migrations[size_t(step)])
                    if (!query.exec(statement)) {
                        why = StoreErrorText(Db);
                        return false;
                    }
                query.prepare(QStringLiteral("INSERT INTO store_schemas (name, version) VALUES (?, ?) "
                                             "ON CONFLICT (name) DO UPDATE SET version = excluded.version"));
                query.addBindValue(schema.Name);
                query.addBindValue(step + 1);
                if (!query.exec()) {
                    why = StoreErrorText(Db);
                    return false;
                }
                return true;
            },
            error);
        if (!done)
            return false;
    }
    return true;
}

bool LocalStore::InTransaction(const std::function<bool(QString& error)>& work, QString& error)
{
    if (!Db.transaction()) {
        error = StoreErrorText(Db);
        return false;
    }
    bool done = false;
    try {
        // work may set error itself. On an exception the transaction is rolled back and the
        // exception passes on.
        done = work(error);
    } catch (...) {
        Db.rollback();
        throw;
    }
    if (done && Db.commit())
        return true;
    // A failed commit, or work returning false without a reason, takes the driver's error text.
    if (done || error.isEmpty())
        error = StoreErrorText(Db);
    Db.rollback();
    return false;
}
