#include "MapView.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

#include <mutex>

namespace {

std::mutex AuthorityLock;
QStringList TrustedFiles;

// The certificate chain verified against the system's authorities and those added above.
bool ChainIsTrusted(const QWebEngineCertificateError& error)
{
    const QList<QSslCertificate> chain = error.certificateChain();
    return !chain.isEmpty() && QSslCertificate::verify(chain, error.url().host()).isEmpty();
}

} // namespace

void AcceptTrustedCertificatesOnly(QWebEnginePage* page)
{
    QObject::connect(page, &QWebEnginePage::certificateError, page, [](const QWebEngineCertificateError& error) {
        QWebEngineCertificateError answer = error;
        if (answer.isOverridable() && ChainIsTrusted(answer))
            answer.acceptCertificate();
        else
            answer.rejectCertificate();
    });
}

TMapView::TMapView(QWidget* parent)
    : QWebEngineView(parent)
{
    AcceptTrustedCertificatesOnly(page());
    // An empty page at once, so the view's render widget (made with the page) is in place before
    // the window holding the view shows. Joining a window already on screen it makes Qt re-create
    // that window's native window, and a modal dialog re-created so is modal no more.
    setUrl(QUrl(QStringLiteral("about:blank")));
}

void TMapView::TrustAuthority(const QString& caFile)
{
    if (caFile.isEmpty())
        return;
    const std::lock_guard lock(AuthorityLock);
    if (TrustedFiles.contains(caFile))
        return;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (authorities.isEmpty())
        return;
    // QSslCertificate::verify checks against the default configuration's authorities.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    TrustedFiles << caFile;
}
