#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Whether a web page's certificate chain leads to the installation's own certificate authority
// (the one its CaFile names, which the program's other connections trust too) and names host.
// Pages of a vendor server with such a certificate are shown; any other certificate error is not
// overridden.
bool SignedByInstallationCa(const QList<QSslCertificate>& chain, const QString& host, const QString& caFile);
