#pragma once

#include <QString>
#include <QWebEngineView>

// A web view for the vendor's map page. Besides the authorities the system trusts, it trusts the
// certificate authority the installation names (a vendor server with a certificate of its own),
// and nothing else: any other certificate error still stops the page.
class TMapView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TMapView(QWidget* parent = nullptr);

    // Adds the authorities in caFile (PEM) to those the map pages may be signed by.
    void TrustAuthority(const QString& caFile);
};
