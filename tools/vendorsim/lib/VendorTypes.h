#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

namespace vendorsim {

// A place the reverse geocoding names when asked for a point near it.
struct NamedPlace {
    float Lat = 0;
    float Lon = 0;
    QString Answer;
};

// The places of the demo's drive logs, named as the vendor's server names them.
QList<NamedPlace> DemoNamedPlaces();

struct Credentials {
    QString User;
    QString Password;
};

// What the REST methods answer; tests and the data folder's rest.json set it.
struct RestData {
    // DatabaseDate: the text inside the result array.
    QString DatabaseDate = QStringLiteral("2026-01-10 08:00:00.000");
    // ListPelkorFirmware: firmware file names by hardware code (the same for every serial).
    QMap<QString, QStringList> FirmwareByHardware;
    // OkPelkorFirmware: the lowest acceptable version by hardware code, compared as text;
    // a hardware code without an entry is always acceptable.
    QMap<QString, QString> MinimumFirmwareByHardware;
    // ReverseGeo: the answer by coordinate "lat;lon" written with 5 decimals and a full stop.
    QMap<QString, QString> PlaceByCoordinate;
    // Otherwise the answer of the nearest of these within NamedPlaceMetres, else DefaultPlace.
    QList<NamedPlace> NearbyPlaces = DemoNamedPlaces();
    static constexpr float NamedPlaceMetres = 250.0f;
    QString DefaultPlace = QStringLiteral("0;Okänd väg;Okänd ort;Sverige");
};

// One request the server received, as the tests inspect it. Passwords are never kept.
struct RecordedCall {
    QString Service;        // "HTTP", "REST" or "FTP"
    QString Verb;           // HTTP and REST: the request method
    QString Method;         // HTTP: the verb again; REST: the method name; FTP: the command
    QString Path;           // the decoded path, or the FTP argument
    QStringList Arguments;  // REST: the decoded path arguments
    QByteArray Body;        // REST: the request body
    QString User;           // who authenticated with this request, empty when nobody
    bool AuthorizationSent = false;
    QMap<QString, QString> Headers; // HTTP: names in lower case; Authorization is not kept
    int Status = 0;
    int ClientPort = 0; // HTTP and REST: the client's end of the connection the request came on
};

// A misbehaviour the tests switch on for one path.
struct Fault {
    enum Kind { Status, Body, CutShort, Stall, Redirect };
    Kind What = Status;
    int StatusCode = 500;
    // Body: sent with status 200; CutShort: the full body, of which half is sent; Redirect: the
    // address sent on to with status 302
    QByteArray Content;
};

class CallLog {
public:
    void Add(const RecordedCall& call)
    {
        std::lock_guard lock(FMutex);
        FCalls.append(call);
    }
    QList<RecordedCall> All() const
    {
        std::lock_guard lock(FMutex);
        return FCalls;
    }
    void Clear()
    {
        std::lock_guard lock(FMutex);
        FCalls.clear();
    }

private:
    mutable std::mutex FMutex;
    QList<RecordedCall> FCalls;
};

} // namespace vendorsim
