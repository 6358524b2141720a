/*
 * Tests the PIN dialog against the number stored in its pin field. OK is enabled only while the
 * typed digits match that number, Return closes the dialog only then, and Verified() records the
 * match even when the dialog is cancelled afterwards.
 */
#include "EnterPinForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class EnterPinFormTest : public QObject {
    Q_OBJECT
private slots:
    void okFollowsTheTypedPinAndReturnConfirms()
    {
        TEnterPinForm form;
        form.pin = 815;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Ange pinkod"));
        QCOMPARE(form.Edit1->echoMode(), QLineEdit::Password);
        QVERIFY(!form.Button2->isEnabled());
        // The field refuses the letter, so "08a15" leaves "0815", which as a number equals the pin
        // 815 and turns OK on despite the leading zero.
        QTest::keyClicks(form.Edit1, QStringLiteral("08a15"));
        QCOMPARE(form.Edit1->text(), QStringLiteral("0815"));
        QVERIFY(form.Button2->isEnabled());
        QTest::keyClick(form.Edit1, Qt::Key_Backspace);
        QVERIFY(!form.Button2->isEnabled());
        // With "081" left after the backspace, OK is off and Return must not close the dialog.
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QTest::keyClicks(form.Edit1, QStringLiteral("5"));
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(form.Verified());
    }

    void theRightPinThenCancelStillCountsAsVerified()
    {
        TEnterPinForm form;
        form.pin = 1234;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.Edit1, QStringLiteral("1234"));
        // Button1 is the cancel button: the result is Rejected, yet Verified() stays true because
        // "1234" had matched before the click.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(form.Verified());
    }
};

QTEST_MAIN(EnterPinFormTest)
#include "EnterPinFormTest.moc"
