#pragma once

#include <QString>
#include <QWebEngineView>

class QWebEnginePage;

// Lets page load what is signed by the authorities the system trusts or the one the
// installation names (a vendor server with a certificate of its own), and nothing else: any
// other certificate error still stops the load.
void AcceptTrustedCertificatesOnly(QWebEnginePage* page);

// A web view for the vendor's map page, with the certificate rule above.
class TMapView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TMapView(QWidget* parent = nullptr);

    // Adds the authorities in caFile (PEM) to those the vendor's pages may be signed by, for every
    // view of the program.
    static void TrustAuthority(const QString& caFile);
};
