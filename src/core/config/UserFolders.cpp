/*
 * Resolves the user's home, configuration and data folders from the environment, falling back to
 * the account database and the XDG defaults. It also finds the newest matching file in a folder.
 */
#include "config/UserFolders.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

QString HomeFolder()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        // The password entry is consulted only when HOME is empty. With neither, the result is
        // empty and the folders below become relative paths.
        if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr)
            home = QString::fromLocal8Bit(account->pw_dir);
    }
    return home;
}

QString ProgramConfigFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG value is ignored like an unset one, so the folder never depends on the
    // working directory while HOME is known.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir(HomeFolder()).filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("pelkorloader"));
}

QString ProgramDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir(HomeFolder()).filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("pelkorloader"));
}

QString NewestFileIn(const QString& folder, const QString& pattern)
{
    // Sorted by modification time with the newest first, so the first entry is the answer; only
    // plain files are listed.
    const QFileInfoList found = QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Time);
    return found.isEmpty() ? QString() : found.first().filePath();
}
