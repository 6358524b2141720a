#pragma once

#include "drivelog/LogListing.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTimer;
class QWebEngineView;
struct LogTable;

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
    QTableWidget* StringGrid2;
    QTimer* Timer1;
    QTimer* Timer2;
    // The size the columns were fitted to; the window is not made smaller.
    int MinWidth = 0;
    int MinHeight = 0;
    int MapRow = 0;

    // Where "Spara som CSV..." writes; asks with a save dialog unless replaced (tests).
    std::function<QString()> ChooseCsvFile;

    void LoadMap(int trip);
    void LoadMap2(int record);
    void Button1Click();
    void ButtonSaveCsvClick();

private:
    void FillGrid(QTableWidget* grid, const LogTable& table);
    void FitColumns();
    void FitHeight();
    void StringGrid1SelectCell(int row);
    void StringGrid2SelectCell(int row);
    void Timer1Timer();
    void Timer2Timer();

    LogListing Listing;
};
