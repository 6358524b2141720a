#pragma once

#include "store/StoreSchema.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// The program's one local database: a SQLite file under $XDG_DATA_HOME/pelkorloader/, readable
// by its owner only. Each subsystem brings its tables up to date with Require; what it stores
// and reads goes through Database() with every value bound as a parameter.
//
// A file that is not a database, is damaged, or belongs to another program is never written:
// Open refuses it, moves it aside under a new name (so nothing in it is lost) and says so; the
// next Open starts a new store. One object serves the thread that made it: every thread opens
// its own (each gets a connection name of its own).
class LocalStore {
public:
    // $XDG_DATA_HOME/pelkorloader/pelkorloader.sqlite (~/.local/share when unset).
    static QString DefaultPath();

    explicit LocalStore(QString path = DefaultPath());
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    // Opens the file, creating it (mode 0600, its folder 0700) when missing. False with a Swedish
    // reason when it cannot be used; MovedAside() then names where a refused file went.
    bool Open(QString& error);
    bool IsOpen() const;

    // Runs the schema's steps the store has not had yet, each in its own transaction together
    // with the new version, so an interrupted step leaves the previous version. Refuses a store
    // whose version of the schema is newer than the program knows.
    bool Require(const StoreSchema& schema, QString& error);
    // The schema's version in the store: 0 before its first step.
    int Version(const QString& schema) const;

    // Runs work in one transaction: committed when it returns true, rolled back when it returns
    // false or throws, so the store is as before. False with error set when work or the commit
    // failed (work sets error itself when it gives up).
    bool InTransaction(const std::function<bool(QString& error)>& work, QString& error);

    QSqlDatabase Database() const { return Db; }
    const QString& Path() const { return FilePath; }
    const QString& MovedAside() const { return Aside; }

private:
    bool Refuse(const QString& why, QString& error);
    bool Prepare(QString& error);

    QString FilePath;
    QString ConnectionName;
    QSqlDatabase Db;
    QString Aside;
};

// The database's last error as one line of text.
QString StoreErrorText(const QSqlDatabase& db);
