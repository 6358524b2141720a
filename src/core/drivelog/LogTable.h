#pragma once

#include "drivelog/LogListing.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// The cell texts of the log window's two grids, shared by the window, the clipboard text, the CSV
// file and the command line's table.
struct LogTable {
    QStringList Headers;
    std::vector<QStringList> Rows; // one text per header
    std::vector<bool> Shown;       // per column: hidden columns keep their cells but are not shown

    // The headers and rows of the shown columns only.
    QStringList ShownHeaders() const;
    QStringList ShownCells(size_t row) const;
};

// Trips grid: "Restyp", "Sträcka (km)", "Startpunkt", "Starttid", "Slutpunkt", "Sluttid",
// "Medelhastighet", "Förare". "Restyp" is shown only when a trip is business or private, "Förare"
// only when a trip has a driver. When the archive served the listing the owner's notes follow
// (TripNoteHeaders) and "Restyp" is the owner's choice, the device's beside it where they differ.
LogTable TripTable(const LogListing& listing, const QLocale& locale = QLocale());
QStringList TripHeaders();
QStringList TripNoteHeaders();

// The cells of one trip as the grid shows them.
QStringList DeviceTravelTexts(const LogListing& listing); // "Tjänst", "Privat" or empty, one per trip
bool AnyBusinessOrPrivate(const LogListing& listing);
bool AnyDriver(const LogListing& listing);
QString TripKilometres(const LoggerDataStruct& trip, const QLocale& locale = QLocale());
QString TripAverageSpeed(const LoggerDataStruct& trip, const QLocale& locale = QLocale()); // empty without duration
QString TripDriver(const LoggerDataStruct& trip);                                            // empty for none

// Records grid: "Lat", "Lon", "Namn", "Tid", "Typ", "Logg", "Förare", "Sträcka", "Restyp".
// "Förare" is shown only when a trip has a driver.
LogTable RecordTable(const LogListing& listing, const QLocale& locale = QLocale());

// Column numbers of the trips grid.
namespace TripColumn {
constexpr int TravelType = 0;
constexpr int Distance = 1;
constexpr int StartPlace = 2;
constexpr int StartTime = 3;
constexpr int EndPlace = 4;
constexpr int EndTime = 5;
constexpr int Speed = 6;
constexpr int Driver = 7;
// With the owner's notes.
constexpr int Id = 8;
constexpr int Errand = 9;
constexpr int Visited = 10;
constexpr int OdometerStart = 11;
constexpr int OdometerEnd = 12;
constexpr int Note = 13;
} // namespace TripColumn

// The trips as the clipboard gets them: the shown headers, then a line per row, cells separated
// by tabs, lines by line feeds (none after the last).
QString TripsClipboardText(const LogTable& trips);

// The map page of a trip (its start and end) or of a record (its position), on the vendor's web
// server. Coordinates with 5 decimals and a full stop.
QString TripMapUrl(const QString& webServer, const LoggerDataStruct& trip);
QString RecordMapUrl(const QString& webServer, const LogBook& record);
