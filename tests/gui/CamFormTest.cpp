#include "CamForm.h"

#include "app/UserSettings.h"
#include "database/RecordConversions.h"
#include "device/VigilnavPelkor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

class CamFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("PelkorLoader.ini")); }

    static void fill(TVigilPelkor& ab)
    {
        ab.IsPelkor = true;
        ab.PersonalCamList = {KameraPosToFileRecord(KameraPos{57.41932f, 11.5798f, 50, 0x03}),
                              KameraPosToFileRecord(KameraPos{59.5f, 17.25f, 90, 0x08})};
        ab.NumPC = 2;
    }

private slots:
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
        TCamForm form(ab, settings, {true, 50});
        QVERIFY(!form.Button2->isEnabled());
        QRadioButton* radios[] = {form.RadioButton1, form.RadioButton2, form.RadioButton3, form.RadioButton4,
                                  form.RadioButton5};
        for (int n : checked)
            radios[n - 1]->setChecked(true);
        QCOMPARE(form.GoodData(), ok);
        QCOMPARE(form.Button2->isEnabled(), ok);
    }

    void resultCarriesTheChoices()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(ab, settings, {true, 50});
        form.RadioButton2->setChecked(true);
        form.RadioButton5->setChecked(true);
        form.SpinBox1->setValue(75);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        const PersonalCamsDialogResult result = form.Result();
        QVERIFY(result.accepted);
        QCOMPARE(result.keep, PersonalCamsKeep::Drop);
        QCOMPARE(result.exportTo, PersonalCamsExport::Upload);
        QCOMPARE(result.reserve, 75);
        QCOMPARE(settings.PersonalCams(), 75); // written as soon as it changed
    }

    void reserveFieldOnlyForPelkor()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm pelkor(ab, settings, {true, 50});
        QVERIFY(!pelkor.SpinBox1->isHidden());
        QCOMPARE(pelkor.SpinBox1->value(), 50);
        TCamForm vigilnav(ab, settings, {false, 0});
        QVERIFY(vigilnav.SpinBox1->isHidden());
        QVERIFY(vigilnav.Label3->isHidden());
        QCOMPARE(vigilnav.SpinBox1->value(), 0);
    }

    void showsAndEditsEntriesInPlace()
    {
        TVigilPelkor ab;
        fill(ab);
        const std::vector<FileRecord> before = ab.PersonalCamList;
        UserSettings settings(iniPath());
        TCamForm form(ab, settings, {true, 50});
        QCOMPARE(form.Label2->text(), QStringLiteral("2"));
        QCOMPARE(form.SpinBox2->maximum(), 2);
        QCOMPARE(form.SpinBox3->value(), 50);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("Nordöst"));
        QCOMPARE(form.SpinBox4->value(), 57.41932);
        QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("Egenhändigt sparad position"));
        QVERIFY(form.CheckBox5->isChecked());

        form.SpinBox2->setValue(2);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("Väst"));
        QCOMPARE(form.SpinBox3->value(), 90);
        form.SpinBox2->setValue(1);
        QVERIFY2(std::memcmp(before.data(), ab.PersonalCamList.data(), 2 * sizeof(FileRecord)) == 0,
                 "showing entries must not change them");

        form.SpinBox3->setValue(70);
        form.ComboBox1->setCurrentIndex(4);
        form.Memo1->setPlainText(QStringLiteral("  Blixt vid rondellen  "));
        const FileRecord& first = ab.PersonalCamList[0];
        QCOMPARE(int(first.SpeedLimit), 70);
        QCOMPARE(int(first.Bearing), 4);
        QCOMPARE(QString::fromLatin1(first.Description), QStringLiteral("Blixt vid rondellen"));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&ab.PersonalCamList[1]), sizeof(FileRecord)),
                 QByteArray(reinterpret_cast<const char*>(&before[1]), sizeof(FileRecord)));

        form.Memo1->setPlainText(QString(300, QLatin1Char('x')));
        QCOMPARE(qstrlen(first.Description), 255u);
    }

    void validTogglesTheActiveBitAndTheEditors()
    {
        TVigilPelkor ab;
        fill(ab);
        UserSettings settings(iniPath());
        TCamForm form(ab, settings, {true, 50});
        form.show();
        QVERIFY(form.SpinBox3->isVisible());
        form.CheckBox5->setChecked(false);
        QCOMPARE(ab.PersonalCamList[0].Flags & 0x01, 0);
        QVERIFY(!form.SpinBox3->isVisible());
        form.CheckBox5->setChecked(true);
        QCOMPARE(ab.PersonalCamList[0].Flags & 0x01, 1);
        QVERIFY(form.SpinBox3->isVisible());
    }
};

QTEST_MAIN(CamFormTest)
#include "CamFormTest.moc"
