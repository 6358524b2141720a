#pragma once

#include "drivelog/DrivingLog.h"
#include "drivelog/LogListing.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTimer;
class QWebEngineView;
struct LogTable;
class LocalStore;
class DriveLogArchive;

// "Körjournal": the listed trips and the raw records in two grids over a map page that follows
// the selected row three seconds after the last change.
class TLoggerForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoggerForm(const LogListing& listing, QWidget* parent = nullptr);

    QScrollArea* ScrollBox1;
    QWebEngineView* WebBrowserMac1;
    QSplitter* Splitter1;
    QTabWidget* TabControl1;
    QTableWidget* StringGrid1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* ButtonSaveCsv;
    QPushButton* ButtonExport;
    // The year and month the trips grid shows, and the totals of what it shows.
    QComboBox* YearFilter;
    QComboBox* MonthFilter;
    QLabel* TotalsLabel;
    // The owner's notes on the selected trip, when the archive served the listing.
    QWidget* NotesPanel;
    QComboBox* NoteType;
    QLineEdit* NoteErrand;
    QLineEdit* NoteVisited;
    QLineEdit* NoteText;
    QLineEdit* NoteOdometerStart;
    QLineEdit* NoteOdometerEnd;
    QPushButton* ButtonSaveNotes;
    QTableWidget* StringGrid2;
    QTimer* Timer1;
    QTimer* Timer2;
    // The size the columns were fitted to; the window is not made smaller.
    int MinWidth = 0;
    int MinHeight = 0;
    int MapRow = 0;

    // Where "Spara som CSV..." writes; asks with a save dialog unless replaced (tests).
    std::function<QString()> ChooseCsvFile;
    // Where and in which form "Exportera..." writes (the file, and "gpx", "kml", "geojson" or
    // "csv"); asks with a save dialog unless replaced (tests).
    std::function<std::pair<QString, QString>()> ChooseExportFile;

    void LoadMap(int trip);
    void LoadMap2(int record);
    void Button1Click();
    void ButtonSaveCsvClick();
    void ButtonExportClick();
    void ButtonSaveNotesClick();
    // The trips grid shows the trips of the chosen year and month.
    void ApplyFilter();
    ~TLoggerForm() override;

private:
    void FillGrid(QTableWidget* grid, const LogTable& table);
    void FitColumns();
    void FitHeight();
    void StringGrid1SelectCell(int row);
    void StringGrid2SelectCell(int row);
    void Timer1Timer();
    void Timer2Timer();
    void BuildNotesPanel(QWidget* parent);
    void ShowNotes(int row);
    void RefillTrips();
    TripPeriod ChosenPeriod() const;

    LogListing Listing;
    std::unique_ptr<LocalStore> Store;
    std::unique_ptr<DriveLogArchive> Archive;
};
