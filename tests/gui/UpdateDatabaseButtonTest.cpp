#include "../flows/TestDatabase.h"

#include "CamForm.h"
#include "DatabaseSelectForm.h"
#include "MainUnit.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "EmulatorMemory.h"
#include "FlashMemory.h"
#include "LogView.h"
#include "VendorFixture.h"
#include "ZipWriter.h"

#include "database/RecordConversions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace {

QByteArray Bytes(const void* data, size_t size)
{
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

// HOME and the data folder in a temporary folder, set before anything else is made.
struct TemporaryHome {
    TemporaryHome()
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    QTemporaryDir dir;
};

// The window's world for one update: home and data folder in a temporary folder, the vendor's
// stand-in offering a new database under each name, and an emulated Pelkor with cameras whose
// older database carries two personal positions.
struct PelkorWithPersonalPositions {
    explicit PelkorWithPersonalPositions(const QStringList& offered)
    {
        const std::vector<uint8_t> image = database.Image();
        QByteArray control;
        QByteArray names;
        for (int i = 0; i < offered.size(); ++i) {
            control += DbLine(offered[i] + QStringLiteral(".bin"), i + 1);
            names += QStringLiteral("NAME_DB %1 %2\r\n").arg(i + 1, 2, 16, QLatin1Char('0')).arg(offered[i]).toLatin1();
            vendor.Serve(QStringLiteral("pelkor/%1.zip").arg(offered[i]),
                         BuildZip({{offered[i] + QStringLiteral(".bin"), Bytes(image.data(), image.size())}}));
        }
        vendor.Serve(QStringLiteral("pelkor.txt"), control + names);

        devicesim::DeviceProfile profile;
        profile.softwareConfig = 0x06;
        devicesim::ApplyProfile(dev.emulator, profile);
        SetFlashStart(dev.emulator, TestDatabase(80, 56.0f).Image(Encode(personal), TestDatabase::FlashSize));
        EditPelkorEeprom(dev.emulator, [this](EEPROM_data& ee) { ee.PersonalCamPos = uint16_t(personal.size()); });
    }

    // Whether the device's flash holds the new database with these bytes behind its cameras.
    bool Installed(const std::vector<Personal>& kept, size_t reservedSlots)
    {
        std::vector<uint8_t> behind = Encode(kept);
        behind.resize(behind.size() + 10 * reservedSlots, 0xFF);
        const std::vector<uint8_t> expected = database.Image(behind);
        const std::vector<uint8_t> flash = FlashBytes(dev.emulator);
        return std::equal(expected.begin(), expected.end(), flash.begin());
    }

    const std::vector<Personal> personal = {{57.41932f, 11.5798f, 50, 0x23}, {59.3293f, 18.0686f, 70, 0x21}};
    const TestDatabase database{120};
    TemporaryHome home;
    VendorFixture vendor;
    EmulatedDevice dev{{}, vendor.Installation()};
};

} // namespace

// The database button of the window program against the emulated Pelkor and the vendor's
// stand-in: the work runs on the runner's worker and its two dialogs are answered on the
// user-interface thread, as a user would.
class UpdateDatabaseButtonTest : public QObject {
    Q_OBJECT
private slots:
    void updatesWithBothDialogsAnswered();
    void editedPositionReachesTheFlashAndAReportNamesItsCamera();
    void anInstallationCutByAnUnplugDoesNotCountAsToday();
};

void UpdateDatabaseButtonTest::updatesWithBothDialogsAnswered()
{
    PelkorWithPersonalPositions world({QStringLiteral("Norden"), QStringLiteral("Syd")});

    TMainForm form(WithDeviceRoots(world.vendor.Installation(), world.dev.emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.EnableButtons();

    QStringList dialogs;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* cams = qobject_cast<TCamForm*>(modal)) {
            dialogs << QStringLiteral("egna positioner ") + cams->Label2->text();
            cams->RadioButton1->setChecked(true);
            cams->RadioButton3->setChecked(true);
            cams->Button2->click();
        } else if (auto* select = qobject_cast<TDatabaseSelectForm*>(modal)) {
            dialogs << QStringLiteral("välj bland %1").arg(select->ListBox1->count());
            select->ListBox1->setCurrentRow(1);
            select->Button_OK->click();
        }
    });
    answer.start(50);

    QTest::mouseClick(form.Button_UpdateDatabase, Qt::LeftButton);
    const auto lastLine = [&] { return form.Memo1->toPlainText().split(QLatin1Char('\n')).last(); };
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), 120000);
    QCOMPARE(lastLine(), QStringLiteral("Uppdatering slutförd"));
    QCOMPARE(dialogs, (QStringList{QStringLiteral("egna positioner 2"), QStringLiteral("välj bland 2")}));
    QVERIFY(form.Memo1->toPlainText().contains(QStringLiteral("Vald databas: Syd")));

    QVERIFY(world.Installed(world.personal, 50)); // the default reservation
}

// The personal-position dialog driven as an owner would: the first position corrected, the second
// turned into a report that a known camera nearby has moved; the positions kept and sent.
void UpdateDatabaseButtonTest::editedPositionReachesTheFlashAndAReportNamesItsCamera()
{
    PelkorWithPersonalPositions world({QStringLiteral("Norden")});
    const float knownLat = 59.3300f;
    const float knownLon = 18.0690f;
    FileRecord known = KameraPosToFileRecord(KameraPos{knownLat, knownLon, 50, 0x01});
    world.vendor.Serve(QStringLiteral("quibbel/Vigilnav.OUT.zip"), BuildZip({{QStringLiteral("Vigilnav.OUT"), Bytes(&known, sizeof known)}}));

    TMainForm form(WithDeviceRoots(world.vendor.Installation(), world.dev.emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.EnableButtons();

    QStringList nearby;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* cams = qobject_cast<TCamForm*>(QApplication::activeModalWidget());
        if (cams == nullptr)
            return;
        cams->SpinBox4->setValue(57.5);
        cams->SpinBox5->setValue(12.25);
        cams->SpinBox3->setValue(90);
        cams->ComboBox1->setCurrentIndex(6); // "Väst"
        cams->Memo1->setPlainText(QStringLiteral("Ny kamera vid bron"));
        cams->SpinBox2->setValue(2);
        for (int i = 0; i < cams->ComboBox2->count(); ++i)
            nearby << cams->ComboBox2->itemText(i);
        cams->CheckBox2->setChecked(true); // "Denna fartkamera är flyttad"
        cams->RadioButton1->setChecked(true);
        cams->RadioButton5->setChecked(true);
        cams->Button2->click();
    });
    answer.start(50);

    QTest::mouseClick(form.Button_UpdateDatabase, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), 120000);
    answer.stop();
    QCOMPARE(form.Memo1->toPlainText().split(QLatin1Char('\n')).last(), QStringLiteral("Uppdatering slutförd"));
    QCOMPARE(nearby.size(), 1);
    QVERIFY2(nearby[0].startsWith(QStringLiteral("Fartkamera Egenhändigt sparad position [North] 50 ")), qPrintable(nearby[0]));

    // The corrected position, speed and direction in the device, the personal bit kept.
    QVERIFY(world.Installed({{57.5f, 12.25f, 90, 0x28}, world.personal[1]}, 50));

    const QStringList uploaded = QDir(world.vendor.Server().UploadFolder()).entryList(QDir::Files);
    QCOMPARE(uploaded.size(), 1);
    QFile file(world.vendor.Server().UploadFolder() + QLatin1Char('/') + uploaded[0]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    QCOMPARE(stream.size(), qsizetype(2 * sizeof(FileRecord)));
    FileRecord sent[2];
    std::memcpy(sent, stream.constData(), sizeof sent);
    QCOMPARE(RecordText(sent[0].Description), QStringLiteral("Ny kamera vid bron"));
    QCOMPARE(int(sent[0].ErrorFlags), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&sent[0].LatChange), 8), QByteArray(8, '\0'));
    QCOMPARE(int(sent[1].ErrorFlags), 0x01);
    QCOMPARE(Pic32ToFloat(sent[1].LatChange), knownLat);
    QCOMPARE(Pic32ToFloat(sent[1].LonChange), knownLon);
}

// The device takes today's stamp before programming begins. An installation cut by an unplug
// must not pass for today's database: the next update asks no once-a-day question (its default
// would keep the half-written database), and the readout says what happened.
void UpdateDatabaseButtonTest::anInstallationCutByAnUnplugDoesNotCountAsToday()
{
    PelkorWithPersonalPositions world({QStringLiteral("Norden")});
    EditPelkorEeprom(world.dev.emulator, [](EEPROM_data& ee) { ee.PersonalCamPos = 0; });
    SetFlashStart(world.dev.emulator, TestDatabase(80, 56.0f).Image({}, TestDatabase::FlashSize));
    TMainForm form(WithDeviceRoots(world.vendor.Installation(), world.dev.emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Start();
    QTRY_VERIFY_WITH_TIMEOUT(form.Button_UpdateDatabase->isEnabled(), 20000);

    QStringList questions;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            questions << box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    answer.start(20);
    const auto logged = [&form](const QString& line) { return form.Memo1->toPlainText().split(QLatin1Char('\n')).contains(line); };

    // Every answer late, so the programming lasts long enough to be cut.
    world.dev.emulator.WithState([](devicesim::DeviceState& s) { s.answerDelay = std::chrono::milliseconds(3); });
    QTest::mouseClick(form.Button_UpdateDatabase, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("Programmerar...")), 60000);
    world.dev.emulator.Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), 60000);
    QVERIFY(logged(QStringLiteral("Databasuppdatering misslyckades.")));
    world.dev.emulator.WithState([](devicesim::DeviceState& s) { s.answerDelay = std::chrono::milliseconds(0); });
    world.dev.emulator.Replug();
    QTRY_VERIFY_WITH_TIMEOUT(form.Button_Information->isEnabled(), 20000);

    QTest::mouseClick(form.Button_Information, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && logged(QStringLiteral("Klart!")), 60000);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QVERIFY(logged(QStringLiteral("Databasinstallationen %1 avbröts innan den blev klar, uppdatera databasen på nytt").arg(today)));

    QTest::mouseClick(form.Button_UpdateDatabase, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && form.Button_UpdateDatabase->isEnabled(), 120000);
    QVERIFY2(logged(QStringLiteral("Uppdatering slutförd")), qPrintable(form.Memo1->toPlainText()));
    QVERIFY(logged(QStringLiteral("Dagens tidigare databasinstallation avbröts innan den blev klar")));
    QVERIFY2(questions.isEmpty(), qPrintable(questions.join(QLatin1Char('\n'))));

    // Finished now: today's database counts, and a third update asks first.
    QTest::mouseClick(form.Button_UpdateDatabase, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy() && form.Button_UpdateDatabase->isEnabled(), 60000);
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions[0].startsWith(QStringLiteral("Databasen har redan programmerats en gång idag")));
    QVERIFY(logged(QStringLiteral("Operationen avbruten av användaren")));
}

QTEST_MAIN(UpdateDatabaseButtonTest)
#include "UpdateDatabaseButtonTest.moc"
