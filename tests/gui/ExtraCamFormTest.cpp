/*
 * Tests the dialog for own and extra positions. The import list and its buttons are shown but stay
 * disabled. The reserve spin box is enabled only when the dialog is made for a Pelkor, and every
 * change is written to UserSettings at once. Opened from the main window, the dialog disables the
 * window's buttons while it runs, and the chosen count is kept both in the form's settings and in
 * settings read anew.
 */
#include "ExtraCamForm.h"
#include "MainUnit.h"

#include "app/UserSettings.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class ExtraCamFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    // HOME points at the temporary directory before any window is made, so settings made without
    // an explicit file stay inside it.
    void initTestCase() { qputenv("HOME", home.path().toLocal8Bit()); }

    void importIsShownButNeverOffered()
    {
        UserSettings settings(home.filePath(QStringLiteral("a.ini")));
        // The third argument false gives the Pelkor case; the next test shows that true disables
        // the reserve spin box.
        TExtraCamForm form(settings, 50, false);
        QCOMPARE(form.windowTitle(), QStringLiteral("Egna och extra positioner"));
        QCOMPARE(form.Button_Done->text(), QStringLiteral("Klar"));
        for (QWidget* unused : std::initializer_list<QWidget*>{form.Label2, form.ListBox1, form.Button_Add, form.Button_Remove})
            QVERIFY(!unused->isEnabled());
        QCOMPARE(form.Button_Add->text(), QStringLiteral("Lägg till..."));
    }

    void reserveIsOfferedForAPelkorOnlyAndWrittenAtEveryChange()
    {
        UserSettings settings(home.filePath(QStringLiteral("b.ini")));
        TExtraCamForm vigilnav(settings, 50, true);
        QVERIFY(!vigilnav.SpinBox1->isEnabled());
        QVERIFY(!vigilnav.Label1->isEnabled());

        TExtraCamForm pelkor(settings, 50, false);
        QVERIFY(pelkor.SpinBox1->isEnabled());
        QCOMPARE(pelkor.SpinBox1->value(), 50);
        QCOMPARE(pelkor.SpinBox1->maximum(), 50000);
        pelkor.SpinBox1->setValue(12);
        QCOMPARE(settings.PersonalCams(), 12);
        // QSpinBox clamps 60000 to its maximum of 50000, and that clamped value is what reaches
        // the settings.
        pelkor.SpinBox1->setValue(60000);
        QCOMPARE(settings.PersonalCams(), 50000);
    }

    void theWindowsButtonKeepsTheChosenCount()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Both flags are set by hand so that EnableButtons offers the extra positions button
        // without any device.
        form.ab->IsPelkor = form.ab->IsCam = true;
        form.EnableButtons();
        QVERIFY(form.Button_Extra_SpeedCams->isEnabled());

        // The click blocks inside the modal dialog's own event loop, so a 20 ms timer answers it.
        // The timer records whether both window buttons were off, sets 300 and presses Klar.
        bool wasDisabled = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<TExtraCamForm*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            wasDisabled = !form.Button_UpdateDatabase->isEnabled() && !form.Button_Extra_SpeedCams->isEnabled();
            dialog->SpinBox1->setValue(300);
            dialog->Button_Done->click();
        });
        answer.start(20);
        QTest::mouseClick(form.Button_Extra_SpeedCams, Qt::LeftButton);
        answer.stop();
        QVERIFY(wasDisabled);
        QCOMPARE(form.Ini.PersonalCams(), 300);
        // A freshly constructed UserSettings also reads 300, so the count was written out and not
        // only held by the form.
        QCOMPARE(UserSettings().PersonalCams(), 300);
        QVERIFY(form.Button_Extra_SpeedCams->isEnabled());
    }
};

QTEST_MAIN(ExtraCamFormTest)
#include "ExtraCamFormTest.moc"
