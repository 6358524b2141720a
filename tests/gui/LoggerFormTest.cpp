/*
 * Drives the drive-log window and the main window's list and delete buttons through Qt Test. The
 * first three slots build a TLoggerForm directly from a listing made by SmallListing, with no
 * device, and check its grids, the map that follows the selection through two timers, and its
 * clipboard and CSV output. The last slot builds a TMainForm over an emulated device whose profile
 * keeps a trip log. It answers each modal window from a polling timer and waits on FOpBusy and on
 * the log's last line until both operations have finished.
 */
#include "LoggerForm.h"
#include "MainUnit.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "LogView.h"
#include "MorningTrips.h"
#include "VendorFixture.h"

#include "drivelog/LogTable.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

// The log window over a small listing, and the two drive-log buttons of the main window against
// the emulated Pelkor and the vendor's stand-in.
class LoggerFormTest : public QObject {
    Q_OBJECT
private slots:
    void gridsFollowTheColumnRules();
    void mapFollowsTheSelection();
    void copiesAndSavesTheTrips();
    void listAndDeleteButtons();
};

namespace {

// Builds one LogBook record per trip from MorningTrips, placed at that trip's start position. The
// hour field is 7 plus the trip index, so the first record has hour 7, the second hour 8, and so
// on. GroupPlaces runs only after every record is in. The first place is then given a long name so
// that the width check in gridsFollowTheColumnRules has a name wider than any ordinary place.
LogListing SmallListing(bool pelkor)
{
    LogListing l;
    l.IsPelkor = pelkor;
    l.MapServer = QStringLiteral("https://127.0.0.1:9/");
    l.Trips = MorningTrips();
    for (size_t i = 0; i < l.Trips.size(); ++i) {
        LogBook r{};
        r.Pos = {l.Trips[i].StartLat, l.Trips[i].StartLon};
        r.Time = {26, 6, 10, uint8_t(7 + i), 0, 0};
        l.Records.push_back(r);
    }
    GroupPlaces(l);
    l.PlaceListArray[0].Name = QStringLiteral("Ett ganska långt platsnamn i Göteborg");
    return l;
}

} // namespace

// The listing flagged IsPelkor shows the second tab and keeps Button2 disabled. The start and end
// columns are paired in width, and the place columns are wider than the long first place name.
void LoggerFormTest::gridsFollowTheColumnRules()
{
    TLoggerForm form(SmallListing(true));
    QCOMPARE(form.windowTitle(), QStringLiteral("Körjournal"));
    QCOMPARE(form.StringGrid1->rowCount(), 3);
    QCOMPARE(form.StringGrid2->rowCount(), 3);
    QVERIFY(form.StringGrid1->isColumnHidden(TripColumn::TravelType)); // no business or private trip
    QVERIFY(form.StringGrid1->isColumnHidden(TripColumn::Driver));
    QCOMPARE(form.StringGrid1->columnWidth(TripColumn::StartTime), form.StringGrid1->columnWidth(TripColumn::EndTime));
    QCOMPARE(form.StringGrid1->columnWidth(TripColumn::StartPlace), form.StringGrid1->columnWidth(TripColumn::EndPlace));
    QVERIFY(form.StringGrid1->columnWidth(TripColumn::EndPlace)
            > form.fontMetrics().horizontalAdvance(QStringLiteral("Ett ganska långt platsnamn i Göteborg")));
    QVERIFY(form.TabControl1->isTabVisible(1));
    QCOMPARE(form.TabControl1->currentIndex(), 0);
    QVERIFY(!form.Button2->isEnabled());
    QCOMPARE(form.minimumWidth(), form.MinWidth);

    // The same listing with IsPelkor false must hide the second tab that the first form shows.
    TLoggerForm vigilnav(SmallListing(false));
    QVERIFY(!vigilnav.TabControl1->isTabVisible(1));
}

// Two quick row changes in StringGrid1 only start Timer1. The map does not stop at trip 1. It
// waits until the timer has fired and then shows trip 2, the last row chosen. Moving in
// StringGrid2 stops Timer1 and starts Timer2, and Timer2 loads the record's map.
void LoggerFormTest::mapFollowsTheSelection()
{
    const LogListing listing = SmallListing(true);
    TLoggerForm form(listing);
    form.show();
    // The map opens on the first trip, and that trip is the selected row.
    QCOMPARE(form.WebBrowserMac1->url().toString(), TripMapUrl(listing.MapServer, listing.Trips[0]));
    QCOMPARE(form.StringGrid1->currentRow(), 0);
    QVERIFY(form.StringGrid1->selectionModel()->isRowSelected(0, {}));
    QVERIFY(!form.Timer1->isActive());
    form.StringGrid1->setCurrentCell(1, 1);
    form.StringGrid1->setCurrentCell(2, 1);
    QVERIFY(form.Timer1->isActive());
    // The 20 s bound covers the time the web view needs to take the new address.
    QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowserMac1->url().toString(), TripMapUrl(listing.MapServer, listing.Trips[2]), 20000);
    QVERIFY(!form.Timer1->isActive());
    form.StringGrid2->setCurrentCell(1, 0);
    QVERIFY(!form.Timer1->isActive() && form.Timer2->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowserMac1->url().toString(), RecordMapUrl(listing.MapServer, listing.Records[1]), 20000);
}

void LoggerFormTest::copiesAndSavesTheTrips()
{
    const LogListing listing = SmallListing(true);
    TLoggerForm form(listing);
    // The clipboard text must equal TripsClipboardText of TripTable for the same listing, and its
    // first header column is titled Sträcka (km).
    form.Button1->click();
    QCOMPARE(QApplication::clipboard()->text(), TripsClipboardText(TripTable(listing)));
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Sträcka (km)\t")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("resor.csv"));
    // ChooseCsvFile is replaced, so the save button writes into the temporary directory without
    // opening a file dialog.
    form.ChooseCsvFile = [&] { return path; };
    form.ButtonSaveCsv->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Counting CRLF pairs checks the line ending and the number of lines together. A file written
    // with bare LF would count zero.
    QCOMPARE(file.readAll().count("\r\n"), 4);
    // Where the owner has driven is the owner's alone.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                   | QFileDevice::WriteOther),
             QFileDevice::Permissions());
}

void LoggerFormTest::listAndDeleteButtons()
{
    // HOME points at a fresh directory before any window exists, so the settings the windows use
    // start empty.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    VendorFixture vendor;
    EmulatedDevice dev({}, vendor.Installation());
    devicesim::DeviceProfile profile;
    profile.configLo = 0x02;
    profile.softwareConfig = 0x06;
    // A profile with DriveLogKind::Trips makes the emulated device hold a trip log for the list
    // button to read.
    profile.driveLog = devicesim::DriveLogKind::Trips;
    devicesim::ApplyProfile(dev.emulator, profile);

    TMainForm form(WithDeviceRoots(vendor.Installation(), dev.emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // As after the device watcher's identification: the drive-log buttons follow the device.
    QVERIFY(form.ab->Connect(true, true, false, true));
    // The connection is closed again before the clicks, so each button opens its own.
    form.ab->Disconnect();
    form.EnableButtons();
    QVERIFY(form.Button_ListLogg->isEnabled() && form.Button_DeleteLogg->isEnabled());

    // The value -1 marks the logger window as not yet seen, because a real row count is zero or
    // more. The wait below depends on this.
    int trips = -1;
    QString firstPlace;
    QTimer answer;
    // Every 50 ms the timer reads the active modal window. A TLoggerForm has its row count and
    // first start place recorded and is then closed. A QMessageBox is answered Yes. This lets the
    // modal loops started by the clicks return without a person.
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* logger = qobject_cast<TLoggerForm*>(modal)) {
            trips = logger->StringGrid1->rowCount();
            firstPlace = logger->StringGrid1->item(0, TripColumn::StartPlace)->text();
            logger->close();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Yes)->click();
        }
    });
    answer.start(50);

    const auto lastLine = [&] { return form.Memo1->toPlainText().split(QLatin1Char('\n')).last(); };
    QTest::mouseClick(form.Button_ListLogg, Qt::LeftButton);
    // The wait ends only when the operation is over and the logger window has also been read.
    // Either condition alone could be met too early.
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && trips >= 0, 120000);
    QTRY_COMPARE(lastLine(), QStringLiteral("Operation slutförd"));
    QCOMPARE(trips, 21);
    QCOMPARE(firstPlace, QStringLiteral("Vasagatan 12, Göteborg"));

    // Any confirmation box that the delete raises is answered Yes by the same timer.
    QTest::mouseClick(form.Button_DeleteLogg, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(), QStringLiteral("Operationen slutförd utan fel"), 60000);
}

int main(int argc, char** argv)
{
    // The web engine variables and AA_ShareOpenGLContexts must be set before QApplication is
    // constructed. They turn off the Chromium sandbox for the test process.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    LoggerFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LoggerFormTest.moc"
