/*
 * Saves and loads device memories in one file: a header line, then for each registered memory a
 * "name size" line followed by exactly that many raw bytes. Memories register by name into one
 * shared map, and both save and load reach each memory's bytes through the access function stored
 * there. Loading reads and checks the whole file before changing anything, so a refused file
 * leaves every memory as it was.
 */
#include "DeviceMemoryFile.h"

#include "FlashMemory.h"

#include <QFile>
#include <QSaveFile>

#include <map>
#include <string>

namespace devicesim {

namespace {

const QByteArray Magic = QByteArrayLiteral("pelkor-devicesim memory 1\n");

// A function-local static is built on first use, so MemoryRegistration objects in other files can
// register during static initialisation whatever order it runs in.
std::map<std::string, MemoryAccess>& memories()
{
    static std::map<std::string, MemoryAccess> registered;
    return registered;
}

const MemoryRegistration flashMemory("flash", [](DeviceState& state) { return &Flash(state).bytes; });

} // namespace

MemoryRegistration::MemoryRegistration(const char* name, MemoryAccess access)
{
    // Registering a name twice keeps only the later access.
    memories()[name] = std::move(access);
}

bool SaveDeviceMemory(DeviceState& state, const QString& path, QString& error)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves the old file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("kan inte skriva ") + path;
        return false;
    }
    QByteArray out = Magic;
    for (const auto& [name, access] : memories()) {
        const std::vector<uint8_t>* bytes = access(state);
        // std::map iterates in name order, so the sections always come out sorted by name.
        out += QByteArray::fromStdString(name) + ' ' + QByteArray::number(qulonglong(bytes->size())) + '\n';
        out += QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    }
    if (file.write(out) != out.size() || !file.commit()) {
        error = QStringLiteral("kan inte skriva ") + path;
        return false;
    }
    return true;
}

bool LoadDeviceMemory(DeviceState& state, const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("kan inte läsa ") + path;
        return false;
    }
    const QByteArray data = file.readAll();
    // Set up front so every early false return carries this message; it is cleared on success.
    error = path + QStringLiteral(" är ingen minnesfil för denna enhet");
    if (!data.startsWith(Magic))
        return false;
    std::vector<std::pair<std::vector<uint8_t>*, QByteArray>> loads;
    for (qsizetype at = Magic.size(); at < data.size();) {
        const qsizetype lineEnd = data.indexOf('\n', at);
        const QList<QByteArray> fields = data.mid(at, lineEnd - at).split(' ');
        // indexOf gives -1 when no newline is left, and an empty line gives lineEnd == at; both
        // fail lineEnd > at and refuse the file.
        bool good = lineEnd > at && fields.size() == 2;
        const qsizetype size = good ? fields[1].toLongLong(&good) : 0;
        // Example: a "flash 4" line whose newline sits at 33 needs bytes 34 to 37, so data.size()
        // must be at least 38.
        if (!good || size < 0 || lineEnd + 1 + size > data.size())
            return false;
        const auto access = memories().find(fields[0].toStdString());
        // A name with no registration is skipped, but its size still moves at past its bytes.
        if (access != memories().end()) {
            std::vector<uint8_t>* bytes = access->second(state);
            if (qsizetype(bytes->size()) != size)
                return false;
            loads.emplace_back(bytes, data.mid(lineEnd + 1, size));
        }
        at = lineEnd + 1 + size;
    }
    // Runs only once every section has passed its checks.
    for (auto& [bytes, content] : loads)
        bytes->assign(content.begin(), content.end());
    error.clear();
    return true;
}

} // namespace devicesim
