#include "../flows/TestDatabase.h"

#include "CamForm.h"
#include "DatabaseSelectForm.h"
#include "MainUnit.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "LogView.h"
#include "VendorFixture.h"
#include "ZipWriter.h"

#include "device/EepromRules.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

// The database button of the window program against the emulated Pelkor and the vendor's
// stand-in: the work runs on the runner's worker and its two dialogs are answered on the
// user-interface thread, as a user would.
class UpdateDatabaseButtonTest : public QObject {
    Q_OBJECT
private slots:
    void updatesWithBothDialogsAnswered();
};

void UpdateDatabaseButtonTest::updatesWithBothDialogsAnswered()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());

    VendorFixture vendor;
    const TestDatabase database(120);
    const std::vector<uint8_t> image = database.Image();
    const QByteArray archive(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    vendor.Serve(QStringLiteral("pelkor.txt"), DbLine(QStringLiteral("Norden.bin"), 1) + DbLine(QStringLiteral("Syd.bin"), 2)
                                                   + "NAME_DB 01 Norden\r\nNAME_DB 02 Syd\r\n");
    vendor.Serve(QStringLiteral("pelkor/Norden.zip"), BuildZip({{QStringLiteral("Norden.bin"), archive}}));
    vendor.Serve(QStringLiteral("pelkor/Syd.zip"), BuildZip({{QStringLiteral("Syd.bin"), archive}}));

    EmulatedDevice dev({}, vendor.Installation());
    devicesim::DeviceProfile profile;
    profile.softwareConfig = 0x06;
    devicesim::ApplyProfile(dev.emulator, profile);
    const std::vector<Personal> personal = {{57.41932f, 11.5798f, 50, 0x23}, {59.3293f, 18.0686f, 70, 0x21}};
    dev.emulator.WithState([&](devicesim::DeviceState& s) {
        const std::vector<uint8_t> old = TestDatabase(80, 56.0f).Image(Encode(personal), TestDatabase::FlashSize);
        std::copy(old.begin(), old.end(), devicesim::Flash(s).bytes.begin());
        auto& eeprom = devicesim::Identity(s).eeprom;
        EEPROM_data ee{};
        std::memcpy(&ee, eeprom.data(), eeprom.size());
        ee.PersonalCamPos = uint16_t(personal.size());
        StampPelkorChecksums(ee._byte(), 2, 1, uint16_t(eeprom.size()));
        std::memcpy(eeprom.data(), &ee, eeprom.size());
    });

    TMainForm form(WithDeviceRoots(vendor.Installation(), dev.emulator));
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

    std::vector<uint8_t> behind = Encode(personal);
    behind.resize(behind.size() + 500, 0xFF); // the default reservation of 50
    const std::vector<uint8_t> expected = database.Image(behind);
    const bool installed = dev.emulator.WithState([&](devicesim::DeviceState& s) {
        return std::equal(expected.begin(), expected.end(), devicesim::Flash(s).bytes.begin());
    });
    QVERIFY(installed);
}

QTEST_MAIN(UpdateDatabaseButtonTest)
#include "UpdateDatabaseButtonTest.moc"
