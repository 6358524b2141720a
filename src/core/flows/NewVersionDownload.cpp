#include "flows/NewVersionDownload.h"

#include "net/HttpClient.h"
#include "seams/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <exception>
#include <utility>

namespace {

// Puts the window's progress on the client for one download and the previous one back after it.
class ProgressForOneDownload {
public:
    ProgressForOneDownload(THttpClient& client, ProgressEvent progress)
        : http(client)
        , saved(std::exchange(client.OnReceiveData, std::move(progress)))
    {
    }
    ProgressForOneDownload(const ProgressForOneDownload&) = delete;
    ProgressForOneDownload& operator=(const ProgressForOneDownload&) = delete;
    ~ProgressForOneDownload() { http.OnReceiveData = std::move(saved); }

private:
    THttpClient& http;
    ProgressEvent saved;
};

} // namespace

NewVersionPlace NewVersionPlace::Desktop()
{
    return {QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), [](const QString& file) {
                return QProcess::startDetached(QStringLiteral("xdg-open"), {file});
            }};
}

QString InstallerFileName(const QString& address)
{
    // The name comes from the server: it must not climb out of the downloads folder or name it.
    const QString name = QUrl(address).fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return name;
}

void DownloadNewVersion(THttpClient& http, const QString& address, const NewVersionPlace& place, Interaction& ask,
                        const std::function<void(qint64, qint64)>& progress)
{
    if (address.isEmpty()) {
        ask.ShowMessage(QStringLiteral("Kan ej hämta uppdaterad version"), MessageKind::Error);
        return;
    }
    const QString name = InstallerFileName(address);
    if (name.isEmpty()) {
        ask.ShowMessage(QStringLiteral("Kan ej hämta uppdaterad version: adressen %1 saknar filnamn").arg(address),
                        MessageKind::Error);
        return;
    }
    const QString target = QDir(place.DownloadsFolder).filePath(name);
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        ask.ShowMessage(QStringLiteral("Det finns en gammal kopia av uppdateringsfilen %1 som programmet ej lyckas radera.")
                            .arg(target),
                        MessageKind::Error);
        return;
    }
    QByteArray contents;
    try {
        const ProgressForOneDownload shown(http, progress);
        contents = http.Get(address);
    } catch (const std::exception&) {
        ask.ShowMessage(QStringLiteral("Kan ej hämta uppdaterad version"), MessageKind::Error);
        return;
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.flush()) {
        file.close();
        QFile::remove(target);
        ask.ShowMessage(QStringLiteral("Kunde ej spara uppdateringsfilen: %1").arg(target), MessageKind::Error);
        return;
    }
    file.close();
    if (!place.Open || !place.Open(target))
        ask.ShowMessage(QStringLiteral("Den nya versionen är sparad i %1; öppna den därifrån.").arg(target),
                        MessageKind::Information);
}
