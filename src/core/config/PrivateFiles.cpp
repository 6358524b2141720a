#include "config/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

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

// The folders TempFolder made, removed with what they hold when the program ends, by the process
// that made each (a forked child that exits leaves its parent's alone).
struct MadeFolders {
    struct Folder {
        QString Path;
        pid_t Maker = 0;
    };
    ~MadeFolders()
    {
        for (const Folder& folder : std::as_const(ByRoot))
            if (folder.Maker == ::getpid())
                QDir(folder.Path).removeRecursively();
    }
    std::mutex Lock;
    QMap<QString, Folder> ByRoot;
};

MadeFolders& Made()
{
    static MadeFolders made;
    return made;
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
    MadeFolders& made = Made();
    const std::lock_guard guard(made.Lock);
    const QString root = TempRoot();
    if (const auto found = made.ByRoot.constFind(root); found != made.ByRoot.cend() && QFileInfo(found->Path).isDir())
        return found->Path;
    QByteArray pattern = QFile::encodeName(QDir(root).filePath(QStringLiteral("pelkorloader-XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = QStringLiteral("Kan inte skapa en tillfällig mapp i %1").arg(root);
        return {};
    }
    const QString folder = QFile::decodeName(pattern);
    made.ByRoot.insert(root, {folder, ::getpid()});
    return folder;
}

bool Write(const QString& path, const QByteArray& data, QString& error)
{
    // Written beside its place in a file that is owner-only from its creation, and renamed into
    // place only when complete: the data is never readable by others, not even for a moment,
    // and a failed write leaves the old file as it was.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    const bool written = file.open() && file.write(data) == data.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!written || ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = written ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        error = QStringLiteral("Kan inte skriva %1: %2").arg(path, reason);
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

bool OpenOwnerOnly(QFile& file, QIODevice::OpenMode mode, QString& error)
{
    // An existing file keeps its mode on open: it is made owner-only before anything is written.
    if (!file.open(mode | QIODevice::WriteOnly, OwnerOnlyFile) || !file.setPermissions(OwnerOnlyFile)) {
        error = QStringLiteral("Kan inte skriva %1: %2").arg(file.fileName(), file.errorString());
        file.close();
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
