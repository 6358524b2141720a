#include "FirmwareSelectForm.h"

#include "ListChoiceChecks.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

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
        form.OpenPage = [&opened](const QUrl& url) { opened << url; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{page});
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.Button_Cancel, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(FirmwareSelectFormTest)
#include "FirmwareSelectFormTest.moc"
