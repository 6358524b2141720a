#include "flows/NewVersionDownload.h"

#include "net/HttpClient.h"
#include "net/NetErrors.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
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

// What the desktop installs when it is opened: packages and archives. A program, a script or a
// launcher (".desktop") would be run by the opener, so none of those is ever handed to it.
bool IsInstallableType(const QString& name)
{
    static const char* const suffixes[] = {".deb", ".rpm", ".flatpak", ".flatpakref", ".snap", ".zip",
                                           ".tar.gz", ".tgz", ".tar.xz", ".txz", ".tar.bz2", ".tar.zst"};
    return std::any_of(std::begin(suffixes), std::end(suffixes), [&name](const char* suffix) {
        return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) && name.size() > qsizetype(std::strlen(suffix));
    });
}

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

QString InstallerHostRefusal(const QUrl& url, const QStringList& hosts)
{
    const auto trusted = [&url](const QString& host) {
        return !host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0;
    };
    if (std::none_of(hosts.begin(), hosts.end(), trusted))
        return QStringLiteral("%1 är inte leverantörens server").arg(url.host());
    return {};
}

QString InstallerAddressRefusal(const QString& address, const QStringList& hosts)
{
    const QUrl url(address);
    const QString shown = url.toString(QUrl::RemoveUserInfo);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("adressen %1 är inte en https-adress").arg(shown);
    if (!url.userInfo().isEmpty())
        return QStringLiteral("adressen %1 innehåller inloggningsuppgifter").arg(shown);
    if (const QString refusal = InstallerHostRefusal(url, hosts); !refusal.isEmpty())
        return refusal;
    const QString name = InstallerFileName(address);
    if (name.isEmpty())
        return QStringLiteral("adressen %1 saknar filnamn").arg(shown);
    if (!IsInstallableType(name))
        return QStringLiteral("%1 är ingen installationsfil").arg(name);
    return {};
}

void DownloadNewVersion(THttpClient& http, const NewVersionSource& source, const NewVersionPlace& place,
                        Interaction& ask, ReportSink& log, const std::function<void(qint64, qint64)>& progress)
{
    const auto fail = [&](const QString& message) {
        log.Log(message);
        ask.ShowMessage(message, MessageKind::Error);
    };
    const QString cannotFetch = QStringLiteral("Kan ej hämta uppdaterad version");
    if (source.Address.isEmpty()) {
        fail(cannotFetch);
        return;
    }
    if (const QString refusal = InstallerAddressRefusal(source.Address, source.Hosts); !refusal.isEmpty()) {
        fail(cannotFetch + QStringLiteral(": ") + refusal);
        return;
    }
    const QString expected = source.Sha256.trimmed().toLower();
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    if (!expected.isEmpty() && !sha256.match(expected).hasMatch()) {
        fail(cannotFetch + QStringLiteral(": kontrollsumman i styrfilen är ogiltig"));
        return;
    }
    // Joined by hand: a name starting with ":" is a file name here, not one of Qt's resources.
    const QString folder = place.DownloadsFolder.isEmpty() ? QDir::homePath() : place.DownloadsFolder;
    const QString target = folder + QLatin1Char('/') + InstallerFileName(source.Address);
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        fail(QStringLiteral("Det finns en gammal kopia av uppdateringsfilen %1 som programmet ej lyckas radera.").arg(target));
        return;
    }
    QByteArray contents;
    try {
        const ProgressForOneDownload shown(http, progress);
        HttpRequest request;
        request.Url = source.Address;
        request.MaxBodyBytes = LargestInstaller;
        request.DeadlineMs = http.Options.ArchiveDeadlineMs;
        // Every hop of a redirect chain stays on the vendor's hosts, not only the first address.
        request.RedirectRefusal = [&source](const QUrl& next) { return InstallerHostRefusal(next, source.Hosts); };
        contents = http.Get(request);
    } catch (const ETransferCancelled&) {
        return;
    } catch (const std::exception& e) {
        fail(cannotFetch + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return;
    }
    if (!expected.isEmpty()
        && QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex() != expected.toLatin1()) {
        fail(cannotFetch + QStringLiteral(": filen stämmer inte med kontrollsumman i styrfilen"));
        return;
    }
    // Written beside the target and renamed over it, so an end at any moment leaves the whole
    // file or none: a cut installer must never be taken for the new version.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        fail(QStringLiteral("Kunde ej spara uppdateringsfilen: %1").arg(target));
        return;
    }
    if (!place.Open || !place.Open(target))
        ask.ShowMessage(QStringLiteral("Den nya versionen är sparad i %1; öppna den därifrån.").arg(target),
                        MessageKind::Information);
}
