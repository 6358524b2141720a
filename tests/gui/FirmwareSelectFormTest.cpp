/*
 * Tests the firmware choice dialog. The first test checks its texts, its size, the list order, no
 * row chosen and Cancel focused, and the OK behaviour is shared with the other list dialogs. The
 * information button hands the given URL to the replaceable OpenPage and leaves the dialog open.
 * Driven through GuiInteraction::ChooseOne with no desktop opener available, the failure to open
 * the page is shown in a message box parented to the firmware dialog and is also written to the
 * main window's log.
 */
#include "FirmwareSelectForm.h"
#include "GuiInteraction.h"
#include "MainUnit.h"

#include "ListChoiceChecks.h"
#include "MainWindowChecks.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class FirmwareSelectFormTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheListInOrderNothingChosenAndCancelFocused()
    {
        TFirmwareSelectForm form({QStringLiteral("Pelkor 2.2"), QStringLiteral("Pelkor 2.3 beta 1")}, QUrl());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Välj firmware"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Välj önskad firmware"));
        QCOMPARE(form.size(), QSize(460, 177));
        QCOMPARE(form.ListBox1->count(), 2);
        QCOMPARE(form.ListBox1->item(1)->text(), QStringLiteral("Pelkor 2.3 beta 1"));
        QCOMPARE(form.SelectedIndex(), -1);
        QVERIFY(!form.Button_OK->isEnabled());
        // With nothing chosen and OK off, focus starts on Cancel rather than on OK.
        QCOMPARE(form.focusWidget(), form.Button_Cancel);
        QCOMPARE(form.Button1->text(), QStringLiteral("Information om olika firmware versioner"));
    }

    void okFollowsTheSelectionAndReturnsItsIndex()
    {
        TFirmwareSelectForm form({QStringLiteral("A"), QStringLiteral("B")}, QUrl());
        CheckOkFollowsTheSelection(form);
    }

    void theInformationButtonOpensTheVendorsPageAndKeepsTheWindow()
    {
        const QUrl page(QStringLiteral("https://127.0.0.1:4433/pelkor_firmware.htm"));
        TFirmwareSelectForm form({QStringLiteral("A"), QStringLiteral("B")}, page);
        QList<QUrl> opened;
        // OpenPage is replaced by a lambda that only collects URLs, so the click opens nothing and
        // the test sees exactly the URL the dialog was given.
        form.OpenPage = [&opened](const QUrl& url) { opened << url; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{page});
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.Button_Cancel, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // The page cannot be opened (no desktop opener here): the owner reads why over the dialog
    // that offered it, not only in the log it covers.
    void aPageThatCannotBeOpenedIsSaidOverTheDialog()
    {
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        // PATH is saved and then set to the empty temporary directory, so xdg-open cannot be
        // found. It is restored once ChooseOne returns.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", home.path().toLocal8Bit());
        TMainForm window;
        GuiInteraction ask(window, window.Ini, &window);
        ask.FirmwareInfoPage = QUrl(QStringLiteral("https://127.0.0.1:4433/pelkor_firmware.htm"));
        QString said;
        bool overTheDialog = false;
        bool asked = false;
        QTimer drive;
        // The timer keeps running inside each nested modal loop. On the first tick it finds the
        // firmware dialog and presses Button1, which opens the message box. Next it reads the
        // box's text and parent and presses Ok. When the dialog is active again, asked is already
        // true, so it presses Cancel.
        connect(&drive, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                said = box->text();
                overTheDialog = qobject_cast<TFirmwareSelectForm*>(box->parentWidget()) != nullptr;
                box->button(QMessageBox::Ok)->click();
            } else if (auto* form = qobject_cast<TFirmwareSelectForm*>(modal)) {
                // Clicked from the event loop, not from inside this timer: the message box it may
                // open runs a loop of its own, in which this timer must go on answering.
                QPushButton* next = asked ? form->Button_Cancel : form->Button1;
                asked = true;
                // A queued invocation makes the click run after this slot has returned, so the
                // message box's loop does not nest inside the timer callback.
                QMetaObject::invokeMethod(next, &QPushButton::click, Qt::QueuedConnection);
            }
        });
        drive.start(20);
        // Cancel on the firmware dialog makes ChooseOne return an empty optional, which is checked
        // just below.
        const std::optional<int> chosen = ask.ChooseOne(ChoiceKind::Firmware, {QStringLiteral("A")});
        qputenv("PATH", path);
        QVERIFY(!chosen);
        // The message names both the page and the missing opener together with the Debian package
        // that provides it.
        QCOMPARE(said, QStringLiteral("Sidan https://127.0.0.1:4433/pelkor_firmware.htm kunde inte öppnas: xdg-open saknas "
                                      "(Debian-paketet xdg-utils)"));
        QVERIFY(overTheDialog);
        // The same text must also appear in the main window's log beneath the dialog.
        QVERIFY(LogHolds(window, said));
    }
};

QTEST_MAIN(FirmwareSelectFormTest)
#include "FirmwareSelectFormTest.moc"
