/*
 * Drives the personal-positions dialog TCamForm against a TVigilPelkor holding two personal
 * entries. Prepare fills the dialog from the entries and a pair of a flag and a reservation count.
 * Radio buttons 1 and 2 pick keep or drop, and 3 to 5 pick how to save. Edits made in the dialog
 * write straight into ab.PersonalCamList. A nearest-camera list is built from records loaded into
 * form.db, and report boxes set error bits and change coordinates on the entry. The map view
 * exists only while the dialog is shown, and it follows the shown entry after a 3 s delay.
 */
#include "CamForm.h"
#include "RecordingSink.h"

#include "app/UserSettings.h"
#include "cameras/PersonalCams.h"
#include "common/Geodesy.h"
#include "database/RecordConversions.h"
#include "device/VigilnavPelkor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <cmath>
#include <cstring>

namespace {

// The first personal entry lies here; cache places the known cameras around it, and the map
// address expects this latitude.
constexpr float HomeLat = 57.41932f;
constexpr float HomeLon = 11.5798f;

FileRecord Known(float lat, float lon, const char* description, uint8_t bearing = 1)
{
    // Every known camera gets speed 70; the list items read "Fartkamera <description> [direction]
    // 70 distance", with bearing 1 shown as North and 4 as South.
    FileRecord record = KameraPosToFileRecord(KameraPos{lat, lon, 70, bearing});
    SetRecordText(record.ShortName, QStringLiteral("Fartkamera"));
    SetRecordText(record.Description, QString::fromUtf8(description));
    return record;
}

// The latitude north of the first position at which the distance first exceeds `metres`, and the
// last one still within it.
std::pair<float, float> AroundDistance(float metres)
{
    // This assumes the distance grows steadily northwards along the meridian, so a step can be
    // added as long as the result stays within metres.
    float lat = HomeLat;
    // The steps halve from 0.01 down to about 1e-5 degrees, each added while the distance stays
    // within metres, so lat ends within one step of the boundary.
    for (float step = 0.01f; step > 1e-5f; step /= 2)
        while (CalcDistance(HomeLat, HomeLon, lat + step, HomeLon) <= metres)
            lat += step;
    // Walks float by float to the last latitude still within metres; the one after it is the first
    // beyond, and the pair is returned in that order.
    while (CalcDistance(HomeLat, HomeLon, std::nextafter(lat, 90.0f), HomeLon) <= metres)
        lat = std::nextafter(lat, 90.0f);
    return {lat, std::nextafter(lat, 90.0f)};
}

} // namespace

class CamFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RecordingSink sink;
    QString iniPath() const { return dir.filePath(QStringLiteral("PelkorLoader.ini")); }

    // The first entry sits on the home position with speed 50 and bearing 0x03, shown as Nordöst.
    // The second has speed 90 and bearing 0x08, shown as Väst. NumPC matches the two entries.
    static void fill(TVigilPelkor& ab)
    {
        ab.IsPelkor = true;
        ab.WebServer = QStringLiteral("https://127.0.0.1:1/");
        ab.PersonalCamList = {KameraPosToFileRecord(KameraPos{HomeLat, HomeLon, 50, 0x03}),
                              KameraPosToFileRecord(KameraPos{59.5f, 17.25f, 90, 0x08})};
        ab.NumPC = 2;
    }

    // Known cameras around the first position: one 1 km north, one just inside and one just
    // outside 2500 m, an empty slot on top of the position, one 999.6 m south.
    static void cache(TCamForm& form)
    {
        // inside is the last float within 2500 m and outside the first beyond it, so the list
        // shows the first and leaves out the second.
        const auto [inside, outside] = AroundDistance(2500.0f);
        // The first latitude just beyond 1000 m, which the list shows as "1,0km".
        const float kmNorth = AroundDistance(1000.0f).second;
        FileRecord empty = Known(HomeLat, HomeLon, "tom");
        // The list never shows this record, although its longitude is on the home position.
        empty.Latitude = FloatToPic32(512.0f);
        float south = HomeLat;
        // Steps south until the distance reaches 999.6 m, which is under 1 km and shows as
        // "1000m". That puts it nearest, ahead of kmNorth.
        while (CalcDistance(HomeLat, HomeLon, south, HomeLon) < 999.6f)
            south = std::nextafter(south, -90.0f);
        const std::vector<FileRecord> records = {Known(kmNorth, HomeLon, "norr"), Known(inside, HomeLon, "gräns"),
                                                 Known(outside, HomeLon, "utanför"), empty,
                                                 Known(south, HomeLon, "söder", 4)};
        // The records go in as raw bytes, five records of sizeof(FileRecord) each.
        form.db.LoadRecords(reinterpret_cast<const uint8_t*>(records.data()), records.size() * sizeof(FileRecord));
    }

private slots:
    // A Swedish locale gives the decimal commas in "1,0km" and "2,5km".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden)); }

    // By these rows, Button2 enables only with one keep-or-drop choice (1 or 2) and one saving
    // choice (3, 4 or 5).
    void goodData_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<bool>("ok");
        QTest::newRow("nothing") << QList<int>{} << false;
        QTest::newRow("keep only") << QList<int>{1} << false;
        QTest::newRow("save only") << QList<int>{4} << false;
        QTest::newRow("keep, don't save") << QList<int>{1, 3} << true;
        QTest::newRow("drop, to file") << QList<int>{2, 4} << true;
        QTest::newRow("drop, upload") << QList<int>{2, 5} << true;
    }

    void goodData()
    {
        QFETCH(QList<int>, checked);
        QFETCH(bool, ok);
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        form.Prepare(ab, {true, 50});
        QVERIFY(!form.Button2->isEnabled());
        QRadioButton* radios[] = {form.RadioButton1, form.RadioButton2, form.RadioButton3, form.RadioButton4,
                                  form.RadioButton5};
        // The numbers in checked are 1-based radio button numbers.
        for (int n : checked)
            radios[n - 1]->setChecked(true);
        QCOMPARE(form.GoodData(), ok);
        // The button follows the answer of GoodData.
        QCOMPARE(form.Button2->isEnabled(), ok);
    }

    void resultCarriesTheChoicesAndAReuseStartsAfresh()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        form.Prepare(ab, {true, 50});
        form.RadioButton2->setChecked(true);
        form.RadioButton5->setChecked(true);
        form.SpinBox1->setValue(75);
        // Clicking Button2 accepts the dialog, and Result reports the choices made.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        const PersonalCamsDialogResult result = form.Result();
        QVERIFY(result.accepted);
        QCOMPARE(result.keep, PersonalCamsKeep::Drop);
        QCOMPARE(result.exportTo, PersonalCamsExport::Upload);
        QCOMPARE(result.reserve, 75);
        // The reservation reaches the settings at once, not only when the dialog closes.
        QCOMPARE(settings.PersonalCams(), 75); // written as soon as it changed

        form.SpinBox2->setValue(2);
        // A second Prepare, with the flag false and a count of 0, must start afresh. It returns to
        // entry 1, whose speed 50 shows again. It clears every radio button, disables Button2, and
        // hides SpinBox1 and Label3 with a value of 0.
        form.Prepare(ab, {false, 0});
        QCOMPARE(form.SpinBox2->value(), 1);
        QCOMPARE(form.SpinBox3->value(), 50);
        for (QRadioButton* radio : {form.RadioButton1, form.RadioButton2, form.RadioButton3, form.RadioButton4,
                                    form.RadioButton5})
            QVERIFY(!radio->isChecked());
        QVERIFY(!form.Button2->isEnabled());
        QVERIFY(form.SpinBox1->isHidden());
        QVERIFY(form.Label3->isHidden());
        QCOMPARE(form.SpinBox1->value(), 0);
        // The reset value of 0 does not overwrite the stored 75, since Prepare's own changes are
        // not taken as the user's.
        QCOMPARE(settings.PersonalCams(), 75); // setting the field up is no change by the user
    }

    void showsAndEditsEntriesInPlace()
    {
        TVigilPelkor ab;
        fill(ab);
        const std::vector<FileRecord> before = ab.PersonalCamList;
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        form.Prepare(ab, {true, 50});
        // Label2 shows the count of entries, and SpinBox2 can go no higher than it.
        QCOMPARE(form.Label2->text(), QStringLiteral("2"));
        QCOMPARE(form.SpinBox2->maximum(), 2);
        QCOMPARE(form.SpinBox3->value(), 50);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("Nordöst"));
        QCOMPARE(form.SpinBox4->value(), 57.41932);
        QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("Egenhändigt sparad position"));
        QVERIFY(form.CheckBox5->isChecked());

        // Browsing to the second entry shows its fields; browsing back must leave both records
        // byte for byte as they were.
        form.SpinBox2->setValue(2);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("Väst"));
        QCOMPARE(form.SpinBox3->value(), 90);
        form.SpinBox2->setValue(1);
        QVERIFY2(std::memcmp(before.data(), ab.PersonalCamList.data(), 2 * sizeof(FileRecord)) == 0,
                 "showing entries must not change them");

        form.SpinBox3->setValue(70);
        // The combo index goes straight into Bearing, here 4.
        form.ComboBox1->setCurrentIndex(4);
        // The extreme values 90 and -180 are stored exactly.
        form.SpinBox4->setValue(90.0);
        form.SpinBox5->setValue(-180.0);
        form.Memo1->setPlainText(QStringLiteral("  Blixt vid rondellen  "));
        const FileRecord& first = ab.PersonalCamList[0];
        QCOMPARE(int(first.SpeedLimit), 70);
        QCOMPARE(int(first.Bearing), 4);
        QCOMPARE(Pic32ToFloat(first.Latitude), 90.0f);
        QCOMPARE(Pic32ToFloat(first.Longitude), -180.0f);
        // The text is stored without its leading and trailing spaces.
        QCOMPARE(QString::fromLatin1(first.Description), QStringLiteral("Blixt vid rondellen"));
        // Edits touch only the shown entry; the second record stays byte for byte the same.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&ab.PersonalCamList[1]), sizeof(FileRecord)),
                 QByteArray(reinterpret_cast<const char*>(&before[1]), sizeof(FileRecord)));

        // 300 characters are cut to 255, and byte 255 holds the terminating zero.
        form.Memo1->setPlainText(QString(300, QLatin1Char('x')));
        QCOMPARE(qstrnlen(first.Description, sizeof first.Description), 255u);
        QCOMPARE(first.Description[255], '\0');
    }

    void nearestListShowsTheKnownCamerasWithinReach()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        cache(form);
        form.Prepare(ab, {true, 50});

        QVERIFY(form.ComboBox2->isEnabled());
        // Three of the five records are within reach. Sorted by distance, söder at 999.6 m comes
        // first as "1000m", norr just beyond 1 km shows as "1,0km", and gräns at the 2500 m edge
        // shows as "2,5km". The record just beyond that edge and the record with latitude 512 are
        // absent.
        QCOMPARE(form.ComboBox2->count(), 3);
        QCOMPARE(form.ComboBox2->itemText(0), QStringLiteral("Fartkamera söder [South] 70 1000m"));
        QCOMPARE(form.ComboBox2->itemText(1), QStringLiteral("Fartkamera norr [North] 70 1,0km"));
        QCOMPARE(form.ComboBox2->itemText(2), QStringLiteral("Fartkamera gräns [North] 70 2,5km"));
        QCOMPARE(form.ComboBox2->currentIndex(), 0);
        QVERIFY2(form.RadioButton7->isChecked(), "an entry with known cameras nearby starts as a report");

        // Nothing known near the second position.
        form.SpinBox2->setValue(2);
        // The second position has no known camera within reach, so the list empties and the dialog
        // falls back to a new position with its report boxes disabled.
        QCOMPARE(form.ComboBox2->count(), 0);
        QVERIFY(!form.ComboBox2->isEnabled());
        QVERIFY(form.RadioButton6->isChecked());
        for (QCheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox3, form.CheckBox4})
            QVERIFY(!box->isEnabled());
    }

    void withoutTheCameraFileTheListStaysEmptyAndDisabled()
    {
        TVigilPelkor ab; // no web client: the camera file cannot be fetched
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        form.Prepare(ab, {true, 50});
        // Without cache nothing is loaded into db, and Prepare does not fill it either.
        QVERIFY(form.db.Empty());
        QCOMPARE(form.ComboBox2->count(), 0);
        QVERIFY(!form.ComboBox2->isEnabled());
        QVERIFY(form.RadioButton6->isChecked());
    }

    void reportCarriesTheChosenCameraAndKeepsTheReportKind()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        cache(form);
        form.Prepare(ab, {true, 50});
        const FileRecord& entry = ab.PersonalCamList[0];

        // CheckBox2 sets error bit 0x01 and copies the chosen camera's coordinates into LatChange
        // and LonChange.
        form.CheckBox2->setChecked(true); // moved
        QCOMPARE(int(entry.ErrorFlags), 0x01);
        QCOMPARE(Pic32ToFloat(entry.LatChange), form.Nearest[0].lat);
        QCOMPARE(Pic32ToFloat(entry.LonChange), HomeLon);
        // Picking the second camera moves the change coordinates to it.
        form.ComboBox2->setCurrentIndex(1);
        QCOMPARE(Pic32ToFloat(entry.LatChange), form.Nearest[1].lat);
        // Back on the entry, the report still names the camera chosen for it.
        form.SpinBox2->setValue(2);
        form.SpinBox2->setValue(1);
        // The choice is kept per entry across browsing, and editing the speed does not reset it.
        QCOMPARE(form.ComboBox2->currentIndex(), 1);
        form.SpinBox3->setValue(60);
        QCOMPARE(Pic32ToFloat(entry.LatChange), form.Nearest[1].lat);
        form.CheckBox1->setChecked(true);
        form.CheckBox4->setChecked(true);
        // CheckBox1 and CheckBox4 add bits 0x02 and 0x08.
        QCOMPARE(int(entry.ErrorFlags), 0x01 | 0x02 | 0x08);

        // The entry still reports errors, so it cannot become a new position.
        form.RadioButton6->setChecked(true);
        // The switch to a new position is refused while any error bit is set, and the report boxes
        // stay as they were.
        QVERIFY(form.RadioButton7->isChecked());
        QVERIFY(form.CheckBox2->isChecked());

        for (QCheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox4})
            box->setChecked(false);
        QCOMPARE(int(entry.ErrorFlags), 0);
        // With every box cleared, the flags drop to 0 and the eight bytes from LatChange, which
        // cover both change fields, are zeroed.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&entry.LatChange), 8), QByteArray(8, '\0'));
        // With no error bits set, the switch to a new position now goes through, and the list and
        // boxes are cleared and disabled.
        form.RadioButton6->setChecked(true);
        QVERIFY(form.RadioButton6->isChecked());
        QCOMPARE(form.ComboBox2->count(), 0);
        QVERIFY(!form.CheckBox1->isEnabled());

        // Showing an entry that carries error bits picks the report and its boxes.
        ab.PersonalCamList[1].ErrorFlags = 0x04;
        form.SpinBox2->setValue(2);
        QVERIFY(form.RadioButton7->isChecked());
        QVERIFY(form.CheckBox3->isChecked());
        QVERIFY(!form.CheckBox2->isChecked());
    }

    void validHidesTheEditorsAndTheMapAndShowsTheMapLater()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        form.Prepare(ab, {true, 50});
        form.show();
        QWidget* editing[] = {form.SpinBox3, form.ComboBox1, form.SpinBox4, form.SpinBox5, form.Memo1, form.GroupBox3,
                              form.RadioButton6, form.RadioButton7, form.ComboBox2, form.CheckBox1, form.CheckBox4,
                              form.WebBrowserMac1};
        for (QWidget* widget : editing)
            QVERIFY(widget->isVisible());

        form.CheckBox5->setChecked(false);
        // CheckBox5 is bound to bit 0x01 of Flags; unchecked, it hides every editor and the map
        // but stays visible itself.
        QCOMPARE(ab.PersonalCamList[0].Flags & 0x01, 0);
        for (QWidget* widget : editing)
            QVERIFY(!widget->isVisible());
        QVERIFY(form.CheckBox5->isVisible());

        form.Timer1->stop();
        // With the timer stopped and Map cleared to its default heading of -1, a later heading can
        // only come from the restarted timer.
        form.Map = {};
        form.CheckBox5->setChecked(true);
        QCOMPARE(ab.PersonalCamList[0].Flags & 0x01, 1);
        for (QWidget* widget : editing)
            QVERIFY(widget->isVisible());
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 3000);
        QCOMPARE(form.Map.heading, -1); // not before the delay has passed
        // Heading 45 comes from the entry's Nordöst bearing.
        QTRY_COMPARE_WITH_TIMEOUT(form.Map.heading, 45, 20000);
        QCOMPARE(form.Map.lat, HomeLat);
        // The view shows an empty page until then, and names a page once it shows it.
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowserMac1->url().toString(),
                                  QStringLiteral("https://127.0.0.1:1/map.htm?lat=57.41932&lng=11.57980&h=45"), 20000);

        // The same position and direction are not loaded again: the view goes to the new direction
        // only.
        form.WebBrowserMac1->setUrl(QUrl(QStringLiteral("about:blank")));
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowserMac1->url().toString(), QStringLiteral("about:blank"), 20000);
        QSignalSpy shown(form.WebBrowserMac1, &QWebEngineView::urlChanged);
        // Same position and heading as already shown, so nothing loads and urlChanged stays
        // silent; only the change of combo index to 7, heading 315, loads once.
        form.UpdateMap();
        form.ComboBox1->setCurrentIndex(7);
        form.UpdateMap();
        QTRY_VERIFY_WITH_TIMEOUT(form.WebBrowserMac1->url().toString().endsWith(QStringLiteral("&h=315")), 20000);
        QCOMPARE(shown.count(), 1);
    }

    // The browser view lives only while the dialog is shown; the next showing loads the page again.
    void theMapViewGoesWithTheDialog()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        form.Prepare(ab, {true, 50});
        // There is no view before the first showing.
        QVERIFY(form.WebBrowserMac1 == nullptr);
        form.show();
        QVERIFY(form.WebBrowserMac1 != nullptr);
        const QPointer<QWebEngineView> first = form.WebBrowserMac1;
        form.UpdateMap();
        QCOMPARE(form.Map.heading, 45);

        form.reject();
        // Rejecting the dialog destroys the view, as the null QPointer shows.
        QVERIFY(first.isNull());
        QVERIFY(form.WebBrowserMac1 == nullptr);
        form.UpdateMap(); // nothing to show it in
        // Without a view, UpdateMap goes back to the default heading of -1, so the next showing
        // will load the page again.
        QCOMPARE(form.Map.heading, -1);

        form.show();
        QVERIFY(form.WebBrowserMac1 != nullptr);
        form.UpdateMap();
        // The address is already set when UpdateMap returns, so no wait is needed.
        QCOMPARE(form.WebBrowserMac1->url().toString(),
                 QStringLiteral("https://127.0.0.1:1/map.htm?lat=57.41932&lng=11.57980&h=45"));
    }

    // The map-file button writes the file; when nothing on the desktop can show it, the log says
    // so and names the file.
    void theMapFileButtonSaysWhenNothingCanShowIt()
    {
        QTemporaryDir bin;
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // Exit code 3 is the one the opener test maps to "inget program på datorn kan öppna den".
        opener.write("#!/bin/sh\nexit 3\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        const QByteArray tmp = qgetenv("TMP");
        // The changed PATH and TMP are in effect when the form is made and when the button runs,
        // and are restored once the message has been seen.
        qputenv("PATH", bin.path().toLocal8Bit());
        qputenv("TMP", dir.path().toLocal8Bit());

        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(settings, sink);
        form.Prepare(ab, {true, 50});
        sink.lines.clear();
        QString error;
        // Asks for the same path the button writes to, so the expected message can name it.
        const QString file = PersonalCamKmlPath(error);
        // Said over the dialog, which covers the log.
        QString shown;
        bool overTheDialog = false;
        QTimer answer;
        // The message box blocks inside the click. This timer, polling every 20 ms from the nested
        // event loop, reads it and presses Ok so that the click can return.
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                overTheDialog = box->parentWidget() == &form;
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(20);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        qputenv("PATH", path);
        qputenv("TMP", tmp);
        const QString failure =
            QStringLiteral("Positionerna skrevs till %1 men kunde inte visas: inget program på datorn kan öppna den").arg(file);
        QCOMPARE(shown, failure);
        QVERIFY(overTheDialog);
        // sink was cleared after Prepare, so the failure must be its only line.
        QCOMPARE(sink.lines, QStringList{failure});
        QVERIFY(QFile::exists(file));
        // The form must be usable again after the message is closed.
        QVERIFY(form.isEnabled());
    }
};

QTEST_MAIN(CamFormTest)
#include "CamFormTest.moc"
