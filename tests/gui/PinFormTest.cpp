/*
 * Drives the PIN dialog with simulated typing and clicks, checking which controls are enabled at
 * each step and what the dialog leaves in Result. The setup's first value is the PIN the typed
 * entry must match, and the second is the factory PIN shown in the label, or none. When the two
 * are equal, the current-PIN fields start filled. Each slot builds its own form and waits until it
 * is exposed before sending input, because key and mouse events need a mapped window.
 */
#include "PinForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class PinFormTest : public QObject {
    Q_OBJECT
private slots:
    void resetPanelOpensWithTheRightPin()
    {
        // The current PIN 42 differs from the factory 1234, so the entry starts empty and both the
        // check box and the button are disabled.
        TPinForm form(PinDialogSetup{42, 1234});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Nollställ information eller ändra PIN-kod"));
        QCOMPARE(form.Label5->text(), QStringLiteral("Pelkor's pin-kod är fabriksinställd på 1234"));
        QCOMPARE(form.Edit1->text(), QString()); // not the factory PIN: nothing pre-filled
        QVERIFY(!form.CheckBox1->isEnabled());
        QVERIFY(!form.Button1->isEnabled());
        // "0042" is 42 written as four digits with leading zeros; the match enables the check
        // boxes, but the button still waits for a ticked box.
        QTest::keyClicks(form.Edit1, QStringLiteral("0042"));
        QVERIFY(form.CheckBox1->isEnabled());
        QVERIFY(!form.Button1->isEnabled()); // nothing chosen yet
        form.CheckBox2->setChecked(true);
        QVERIFY(form.Button1->isEnabled());
        // Removing one digit leaves "004": the boxes turn disabled but keep their ticks, so typing
        // the digit again restores the earlier choice.
        QTest::keyClick(form.Edit1, Qt::Key_Backspace);
        QVERIFY(!form.Button1->isEnabled()); // three characters, though a box is checked
        QVERIFY(!form.CheckBox2->isEnabled());
        QVERIFY(form.CheckBox2->isChecked());
        // Appending "2" makes "0042" again, and CheckBox2's kept tick is the only choice the
        // accepted result reports.
        QTest::keyClicks(form.Edit1, QStringLiteral("2"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Result.action, PinDialogResult::Action::ResetCounters);
        QVERIFY(form.Result.braking && !form.Result.trip && !form.Result.speedStatistics);
    }

    void changePanelNeedsTheNewPinTwiceAndDifferent()
    {
        // The current PIN equals the factory PIN, which is the case where both current-PIN fields
        // are pre-filled.
        TPinForm form(PinDialogSetup{1234, 1234});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The device still has the factory PIN: both current-PIN fields start with it.
        QCOMPARE(form.Edit1->text(), QStringLiteral("1234"));
        QCOMPARE(form.Edit2->text(), QStringLiteral("1234"));
        QVERIFY(form.Edit3->isEnabled());
        QTest::keyClicks(form.Edit3, QStringLiteral("1234"));
        QTest::keyClicks(form.Edit4, QStringLiteral("1234"));
        QVERIFY(!form.Button2->isEnabled()); // same as the current one
        // setText replaces the text typed before rather than adding to it; the two new entries now
        // differ in one digit, which keeps the button disabled.
        form.Edit3->setText(QStringLiteral("5678"));
        form.Edit4->setText(QStringLiteral("5679"));
        QVERIFY(!form.Button2->isEnabled());
        QTest::keyClicks(form.Edit4, QStringLiteral("x"));
        QCOMPARE(form.Edit4->text(), QStringLiteral("5679")); // letters never get in
        form.Edit4->setText(QStringLiteral("5678"));
        QVERIFY(form.Button2->isEnabled());
        // A wrong current PIN in Edit2 disables the new-PIN entry and the button, even though
        // Edit3 and Edit4 still agree.
        form.Edit2->setText(QStringLiteral("1233"));
        QVERIFY(!form.Edit3->isEnabled());
        QVERIFY(!form.Button2->isEnabled());
        form.Edit2->setText(QStringLiteral("1234"));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(form.Result.action, PinDialogResult::Action::ChangePin);
        QCOMPARE(form.Result.newPin, uint16_t(5678));
    }

    void closingChoosesNothing()
    {
        // No factory PIN is given here; closing with Button3 must leave the action at None.
        TPinForm form(PinDialogSetup{1234, std::nullopt});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QCOMPARE(form.Result.action, PinDialogResult::Action::None);
    }
};

QTEST_MAIN(PinFormTest)
#include "PinFormTest.moc"
