/*
 * Tests the database choice dialog that is built from a list of names. The first test checks its
 * Swedish texts, its fixed size, the list in the given order, no row chosen and OK off. The OK
 * behaviour shared with the other list dialogs goes through CheckOkFollowsTheSelection, and the
 * last test checks that Cancel ends the dialog as rejected.
 */
#include "DatabaseSelectForm.h"

#include "ListChoiceChecks.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class DatabaseSelectFormTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheListInOrderAndNothingChosen()
    {
        TDatabaseSelectForm form({QStringLiteral("Databas A"), QStringLiteral("Databas B")});
        QCOMPARE(form.windowTitle(), QStringLiteral("Välj databas"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Välj önskad databas"));
        QCOMPARE(form.size(), QSize(431, 173));
        QCOMPARE(form.ListBox1->count(), 2);
        QCOMPARE(form.ListBox1->item(1)->text(), QStringLiteral("Databas B"));
        // SelectedIndex gives -1 while no row is chosen, which matches OK starting disabled.
        QCOMPARE(form.SelectedIndex(), -1);
        QVERIFY(!form.Button_OK->isEnabled());
        QCOMPARE(form.Button_Cancel->text(), QStringLiteral("Avbryt"));
    }

    void okFollowsTheSelectionAndReturnsItsIndex()
    {
        TDatabaseSelectForm form({QStringLiteral("Databas A"), QStringLiteral("Databas B")});
        CheckOkFollowsTheSelection(form);
    }

    void cancelRejects()
    {
        TDatabaseSelectForm form({QStringLiteral("Databas A")});
        form.show();
        QTest::mouseClick(form.Button_Cancel, Qt::LeftButton);
        // result() returns an int, so the QDialog::Rejected enum is cast to compare.
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(DatabaseSelectFormTest)
#include "DatabaseSelectFormTest.moc"
