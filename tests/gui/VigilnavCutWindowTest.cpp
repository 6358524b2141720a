#include "MainUnit.h"

#include "DeviceProfile.h"
#include "EmulatorFixture.h"
#include "FlashMemory.h"
#include "LogView.h"
#include "VendorFixture.h"
#include "ZipWriter.h"

#include "cameras/PersonalCamBackup.h"
#include "database/RecordConversions.h"
#include "records/Pic32.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace {

constexpr int DatabasePositions = 60;
const float PersonalLat[] = {57.7041f, 57.781f};

// HOME and the data folder in a temporary folder, set before anything else is made.
struct TemporaryHome {
    TemporaryHome()
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    QTemporaryDir dir;
};

// A Vigilnav model 3 left by an installation that was cut after it had written its header: the
// header counts 62 positions, the flash behind the first few of them is erased. The program kept
// a copy of the owner's two positions before it began.
struct HalfWrittenVigilnav {
    HalfWrittenVigilnav()
    {
        QByteArray records;
        for (int i = 0; i < DatabasePositions; ++i) {
            FileRecord r = KameraPosToFileRecord(KameraPos{56.0f + 0.01f * float(i), 14.0f, 80, 0x02});
            records.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        vendor.Serve(QStringLiteral("quibbel/Vigilnav.zip"), BuildZip({{QStringLiteral("Vigilnav.OUT"), records}}));

        CFG header{};
        header.MaxPos = DatabasePositions + 2;
        header.DisplayMode = 1;
        header.MemoryType = 5;
        header.LoadedWithVer = 22;
        dev.emulator.WithState([&](devicesim::DeviceState& s) {
            auto& flash = devicesim::Flash(s).bytes;
            std::memcpy(flash.data(), &header, sizeof header);
            for (int i = 0; i < 10; ++i) {
                const MemPos m{FloatToPic32(56.0f + 0.01f * float(i)), FloatToPic32(14.0f), 0x02, 80};
                std::memcpy(flash.data() + 16 + 10 * i, &m, sizeof m);
            }
        });

        QByteArray copy;
        for (float lat : PersonalLat) {
            FileRecord r = KameraPosToFileRecord(KameraPos{lat, 12.0f, 70, 0x23});
            copy.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        QString error;
        const uint32_t serial = devicesim::DeviceProfile{}.checkNum;
        if (PersonalCamBackup::Write(serial, copy, error).isEmpty())
            qFatal("the copy of the positions could not be written: %s", qPrintable(error));
    }

    // The owner's positions the header claims, by latitude.
    std::vector<float> Personal()
    {
        return dev.emulator.WithState([](devicesim::DeviceState& s) {
            const auto& flash = devicesim::Flash(s).bytes;
            CFG header;
            std::memcpy(&header, flash.data(), sizeof header);
            std::vector<float> found;
            for (int i = 0; i < header.MaxPos; ++i) {
                MemPos m;
                std::memcpy(&m, flash.data() + 16 + 10 * i, sizeof m);
                if (m.memflags & 0x20)
                    found.push_back(ReadPic32(m.lat).value_or(-1.0f));
            }
            return found;
        });
    }

    TemporaryHome home;
    VendorFixture vendor;
    EmulatedDevice dev{{.family = devicesim::Family::Vigilnav}, vendor.Installation()};
};

} // namespace

// The database button on a Vigilnav whose database was cut short: the window asks whether to
// replace the damaged database, then offers the program's copy of the positions; "Ja" to both
// installs a whole database with the positions back.
class VigilnavCutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theCopyOfThePositionsIsOfferedAndPutBack();
};

void VigilnavCutWindowTest::theCopyOfThePositionsIsOfferedAndPutBack()
{
    HalfWrittenVigilnav device;
    TMainForm form(WithDeviceRoots(device.vendor.Installation(), device.dev.emulator));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.EnableButtons();

    QStringList questions;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        questions << box->text();
        box->button(QMessageBox::Yes)->click();
    });
    answer.start(50);

    QTest::mouseClick(form.Button_UpdateDatabase, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.FOpBusy(), 120000);
    answer.stop();
    const QString log = form.Memo1->toPlainText();
    QVERIFY2(log.endsWith(QStringLiteral("Uppdatering slutförd")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("Databasen i enheten är skadad")), qPrintable(log));
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions[0], QStringLiteral("Befintlig databas är troligen skadad, vill du försöka ersätta den med en ny?"));
    QVERIFY2(questions[1].startsWith(QStringLiteral("Enhetens egna positioner kunde inte läsas, men programmet har en kopia av "
                                                    "dem (2 st")),
             qPrintable(questions[1]));

    const std::vector<float> personal = device.Personal();
    QCOMPARE(personal.size(), size_t(2));
    QCOMPARE(personal[0], PersonalLat[0]);
    QCOMPARE(personal[1], PersonalLat[1]);
}

QTEST_MAIN(VigilnavCutWindowTest)
#include "VigilnavCutWindowTest.moc"
