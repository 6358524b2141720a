#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// A selection dialog with at least two lines: OK is enabled by clicking a line and disabled
// again when the selection is cleared; OK then accepts with the clicked line's index.
template <class Form>
void CheckOkFollowsTheSelection(Form& form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect second = form.ListBox1->visualItemRect(form.ListBox1->item(1));
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(form.Button_OK->isEnabled());
    form.ListBox1->clearSelection();
    QVERIFY(!form.Button_OK->isEnabled());
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseClick(form.Button_OK, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.SelectedIndex(), 1);
}
