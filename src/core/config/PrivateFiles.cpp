#include "config/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// True when anything, a dangling link included, is at path.
bool Taken(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString TempRoot()
{
    for (const char* name : {"TMP", "TMPDIR", "TEMP"}) {
        const QString folder = qEnvironmentVariable(name);
        if (!folder.isEmpty())
            return folder;
    }
    return QStringLiteral("/tmp");
}

} // namespace

namespace PrivateFiles {

bool MakeOwnerOnlyFolder(const QString& path, QString& error)
{
    if (!QDir().mkpath(path)) {
        error = QStringLiteral("Kan inte skapa mappen %1").arg(path);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        error = QStringLiteral("Mappen %1 är inte en egen mapp för den här användaren").arg(path);
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        error = QStringLiteral("Kan inte göra mappen %1 privat").arg(path);
        return false;
    }
    return true;
}

QString TempFolder(QString& error)
{
    // One folder per temporary root, so a changed TMP (as in the tests) gets its own.
    static std::mutex lock;
    static QMap<QString, QString> made;
    const std::lock_guard guard(lock);
    const QString root = TempRoot();
    if (const auto found = made.constFind(root); found != made.cend() && QFileInfo(*found).isDir())
        return *found;
    QByteArray pattern = QFile::encodeName(QDir(root).filePath(QStringLiteral("pelkorloader-XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = QStringLiteral("Kan inte skapa en tillfällig mapp i %1").arg(root);
        return {};
    }
    const QString folder = QFile::decodeName(pattern);
    made.insert(root, folder);
    return folder;
}

bool Write(const QString& path, const QByteArray& data, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnlyFile) || file.write(data) != data.size()
        || !file.commit()) {
        error = QStringLiteral("Kan inte skriva %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString WriteNew(const QString& folder, const QString& name, const QByteArray& data, QString& error)
{
    if (!MakeOwnerOnlyFolder(folder, error))
        return {};
    const QDir dir(folder);
    const QFileInfo parts(name);
    const QString suffix = parts.suffix().isEmpty() ? QString() : QLatin1Char('.') + parts.suffix();
    QString path = dir.filePath(name);
    for (int n = 2; Taken(path); ++n)
        path = dir.filePath(parts.completeBaseName() + QStringLiteral("-%1").arg(n) + suffix);
    return Write(path, data, error) ? path : QString();
}

} // namespace PrivateFiles
