/*
 * Finds and reads the installation's INI file into an InstallationSettings value. Locate picks the
 * file from an explicit path, the environment or the places Places lists. Load hands that path to
 * FromFile, which parses the file with a small line reader and lays each known key over the
 * struct's defaults. Flows then call Require for each setting they need, and
 * SecretsReadableByOthers judges the permissions of the file that was read.
 */
#include "config/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>


namespace {

// Empty both when the variable is unset and when it is set to nothing, so callers treat the two
// alike.
QString envPath(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// "Section/Key" -> value, each value exactly as written after the first "=" (trimmed; one pair of
// enclosing double quotes removed). Passwords may hold ",", ";" or "#", which a general INI
// reader would split into lists or cut off as comments. Whole lines starting with ";" or "#" are
// comments.
QHash<QString, QString> readIni(const QString& path)
{
    // A file that cannot be opened yields no values, so every key keeps its default.
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QString section;
    // Lines are split on LF and decoded as UTF-8; trimmed() then drops the CR that a CR LF ending
    // leaves behind.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no '=', or with '=' first, has no key and is skipped.
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // Only a value that both starts and ends with a quote loses the quotes: "\"a\"" gives a,
        // while a lone "\"" stays as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // Keys are case-sensitive, so [server] webserver does not match Server/WebServer. A key
        // before any section is stored as "/Key". A later duplicate overwrites the earlier one.
        values.insert(section + QLatin1Char('/') + line.left(equals).trimmed(), value);
    }
    return values;
}

// One day in seconds, the longest deadline accepted.
constexpr int MaxDeadlineSeconds = 24 * 60 * 60;

} // namespace

// An empty XDG_CONFIG_HOME falls back to ~/.config; any other value is used as it stands.
QString InstallationSettings::UserPlace()
{
    QString configHome = envPath("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/pelkorloader/installation.ini");
}

QStringList InstallationSettings::Places()
{
    // When the variable is set, it is the only place, so the user and system files are not
    // considered.
    const QString fromEnv = envPath("PELKORLOADER_INSTALLATION");
    if (!fromEnv.isEmpty())
        return {fromEnv};
    return {UserPlace(), QStringLiteral("/etc/pelkorloader/installation.ini")};
}

QString InstallationSettings::ExampleFile()
{
    const QString name = QStringLiteral("doc/pelkorloader/installation.ini.example");
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/") + name);
    // The share folder beside the program is used only when an application object exists and the
    // example is there. Otherwise the system path is returned without checking that it exists.
    if (QCoreApplication::instance() != nullptr && QFileInfo::exists(besideProgram))
        return QDir::cleanPath(besideProgram);
    return QStringLiteral("/usr/share/") + name;
}

QString InstallationSettings::Locate(const QString& explicitPath)
{
    // An explicit path is returned even when nothing is there, so FromFile then throws for it.
    if (!explicitPath.isEmpty())
        return explicitPath;
    const QStringList places = Places();
    // $PELKORLOADER_INSTALLATION names the file whether or not it is there.
    if (!envPath("PELKORLOADER_INSTALLATION").isEmpty())
        return places.first();
    // The first existing place wins, the user's file before /etc. When none exists, the path is
    // empty and the defaults apply.
    for (const QString& place : places) {
        if (QFileInfo::exists(place))
            return place;
    }
    return {};
}

InstallationSettings InstallationSettings::Load(const QString& explicitPath)
{
    const QString path = Locate(explicitPath);
    // Finding no file is not an error: the result is a default value with an empty SourceFile.
    if (path.isEmpty())
        return {};
    return FromFile(path);
}

InstallationSettings InstallationSettings::FromFile(const QString& path)
{
    const QFileInfo info(path);
    // A directory, a missing file or an unreadable file throws InstallationError naming the path.
    if (!info.isFile() || !info.isReadable())
        throw InstallationError(
            QStringLiteral("Installationsinställningarna %1 kan inte läsas").arg(path).toStdString());

    const QHash<QString, QString> ini = readIni(path);
    InstallationSettings s;
    s.SourceFile = info.absoluteFilePath();
    // The fallback is used only when the key is absent; a key present with an empty value sets the
    // setting to empty.
    auto text = [&ini](const char* key, const QString& fallback) {
        return ini.value(QLatin1String(key), fallback);
    };
    // Falls back when the key is absent or its value is not a decimal integer, such as "443x" or
    // an empty value.
    auto number = [&ini](const char* key, int fallback) {
        bool ok = false;
        const int v = ini.value(QLatin1String(key)).toInt(&ok);
        return ok ? v : fallback;
    };
    // A deadline of no time, or of more than a day, is no deadline anyone meant.
    auto seconds = [&number](const char* key, int fallback) {
        // With RequestDeadline=0 or 90000 the default of 120 stays; 86400 is accepted.
        const int v = number(key, fallback);
        return v >= 1 && v <= MaxDeadlineSeconds ? v : fallback;
    };
    // Each call passes the struct's current default as fallback, so absent keys leave the defaults
    // from the header.
    s.WebServer = text("Server/WebServer", s.WebServer);
    s.RestProtocol = text("Server/RestProtocol", s.RestProtocol);
    s.RestHost = text("Server/RestHost", s.RestHost);
    s.RestPort = number("Server/RestPort", s.RestPort);
    s.RestUrlPath = text("Server/RestUrlPath", s.RestUrlPath);
    s.RestUser = text("Server/RestUser", s.RestUser);
    s.RestPassword = text("Server/RestPassword", s.RestPassword);
    s.CaFile = text("Server/CaFile", s.CaFile);
    s.RequestDeadlineSeconds = seconds("Server/RequestDeadline", s.RequestDeadlineSeconds);
    s.ArchiveDeadlineSeconds = seconds("Server/ArchiveDeadline", s.ArchiveDeadlineSeconds);
    s.UpdateHost = text("Server/UpdateHost", s.UpdateHost);
    s.PelkorUser = text("Folders/PelkorUser", s.PelkorUser);
    s.PelkorPassword = text("Folders/PelkorPassword", s.PelkorPassword);
    s.QuibbelUser = text("Folders/QuibbelUser", s.QuibbelUser);
    s.QuibbelPassword = text("Folders/QuibbelPassword", s.QuibbelPassword);
    s.FtpHost = text("Ftp/Host", s.FtpHost);
    s.FtpPort = number("Ftp/Port", s.FtpPort);
    s.FactoryPin = text("Device/FactoryPin", s.FactoryPin);
    s.SysfsRoot = text("Device/SysfsRoot", s.SysfsRoot);
    s.DevRoot = text("Device/DevRoot", s.DevRoot);
    s.ProcRoot = text("Device/ProcRoot", s.ProcRoot);
    s.SystemRoot = text("Device/SystemRoot", s.SystemRoot);
    s.KmlIconUrl = text("Kml/IconUrl", s.KmlIconUrl);
    return s;
}

void InstallationSettings::Require(const QString& section, const QString& key, const QString& value) const
{
    // Only blank values, empty or whitespace, throw. The message names the section, the key and
    // the file, or says that no file was found.
    if (!value.trimmed().isEmpty())
        return;
    const QString where = SourceFile.isEmpty() ? QStringLiteral("(ingen installationsfil hittades)") : SourceFile;
    throw InstallationError(QStringLiteral("Installationsinställningen [%1] %2 saknas i %3")
                                .arg(section, key, where)
                                .toStdString());
}

bool InstallationSettings::SecretsReadableByOthers() const
{
    // Without a file there is no secret on disk, so the answer is false.
    if (SourceFile.isEmpty())
        return false;
    // Only the three passwords and the factory PIN count as secrets; the user names do not.
    const bool holdsSecret = !RestPassword.isEmpty() || !PelkorPassword.isEmpty() || !QuibbelPassword.isEmpty()
        || !FactoryPin.isEmpty();
    const QFileInfo info(SourceFile);
    // A file without a secret is false, and a world-readable file with a secret is true. For the
    // rest the group bit decides: mode 0640 owned by uid 1000 gives true, the same file owned by
    // root gives false, and 0600 gives false.
    if (!holdsSecret || (info.permissions() & QFileDevice::ReadOther))
        return holdsSecret;
    // A system-wide file that root shares with a group (the README suggests "pelkorloader") is
    // meant to be read by its members; a user's own file readable by a group is not.
    return (info.permissions() & QFileDevice::ReadGroup) && info.ownerId() != 0;
}
