/*
 * Checks the setup the application gets once for all its windows. initTestCase loads Qt's Swedish
 * catalogue and installs the wheel rule before the other tests run, and those tests rely on both.
 * Qt's standard message-box buttons and file-dialog labels must come out in Swedish. A wheel turn
 * may change only a combo or spin box that has the focus. OpenOnDesktop must hand back a reason in
 * words for each way a script named xdg-open, the only program on PATH, can end.
 */
#include "DesktopOpener.h"
#include "QtTranslation.h"
#include "WheelRule.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A wheel turn one notch down over the middle of widget, as the window system delivers it.
void TurnWheel(QWidget* widget)
{
    // The centre in the widget's own coordinates; the global position is mapped from the same
    // point so the two agree.
    const QPointF centre = QRectF(widget->rect()).center();
    // An angle delta of -120 is one notch down: a focused combo box moves to the next item, and a
    // focused spin box steps down by one.
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent synchronously, so the caller can check its effect right after the call returns.
    QApplication::sendEvent(widget, &wheel);
}

// Removes every '&', so a label with a mnemonic such as "&Ja" compares as "Ja".
QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

// What the window program sets up for all its windows, whatever the user's language.
class ApplicationRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // With the default locale in English, the Swedish texts checked below can only come from
        // the loaded catalogue.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(LoadQtSwedish(*qApp), "no Swedish catalogue among the system's Qt translations");
        InstallWheelRule(*qApp);
    }

    void qtsOwnTextsAreSwedish()
    {
        QMessageBox question(QMessageBox::Warning, QStringLiteral("PelkorLoader"),
                             QStringLiteral("Körjournalen i enheten kommer att raderas, forsätt?"),
                             QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(Plain(question.button(QMessageBox::Yes)->text()), QStringLiteral("Ja"));
        QCOMPARE(Plain(question.button(QMessageBox::No)->text()), QStringLiteral("Nej"));
        QMessageBox notice(QMessageBox::Information, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(Plain(notice.button(QMessageBox::Cancel)->text()), QStringLiteral("Avbryt"));

        QFileDialog save;
        // Qt's own dialog, whose labels labelText reports and the loaded catalogue translates.
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(Plain(save.labelText(QFileDialog::FileName)), QStringLiteral("Filnamn:"));
        QCOMPARE(save.labelText(QFileDialog::LookIn), QStringLiteral("Leta i:"));
        QCOMPARE(Plain(save.labelText(QFileDialog::Accept)), QStringLiteral("Spara"));
        QCOMPARE(Plain(save.labelText(QFileDialog::Reject)), QStringLiteral("Avbryt"));
    }

    void theWheelChangesOnlyTheBoxWithTheFocus()
    {
        QScrollArea page;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* other = new QLineEdit;
        layout->addWidget(other);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("Röd"), QStringLiteral("Grön"), QStringLiteral("Gul")});
        auto* spin = new QSpinBox;
        spin->setRange(0, 255);
        spin->setValue(100);
        layout->addWidget(combo);
        layout->addWidget(spin);
        page.setWidget(content);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Strong focus is taken by tab and click but not by the wheel, so a turn over an unfocused
        // box cannot first give it the focus.
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(spin->focusPolicy(), Qt::StrongFocus);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());

        // The line edit holds the focus, so neither turn may change a box: the index stays 0 and
        // the value stays 100.
        TurnWheel(combo);
        TurnWheel(spin);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(spin->value(), 100);

        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        // Focused, the combo box moves from item 0 to 1 and, further on, the spin box from 100 to
        // 99; once the focus has gone to the spin box, a turn over the combo box leaves it at 1.
        TurnWheel(combo);
        QCOMPARE(combo->currentIndex(), 1);
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        TurnWheel(spin);
        QCOMPARE(spin->value(), 99);
        TurnWheel(combo);
        QCOMPARE(combo->currentIndex(), 1);
    }

    // Whatever the opener says goes back to the caller in words. It gets the address as its one
    // argument.
    void theOpenerSaysWhyNothingOpened()
    {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        // The second script exits 3 only when it gets the address unchanged as its one argument,
        // and exits 1 otherwise, so its expected reason also shows how the address was passed.
        const struct {
            const char* script; // empty: no opener at all
            QString reason;
        } cases[] = {
            {"", QStringLiteral("xdg-open saknas (Debian-paketet xdg-utils)")},
            {"[ $# = 1 ] && [ \"$1\" = 'https://127.0.0.1:1/sida.htm?a=1&b=2' ] && exit 3; exit 1",
             QStringLiteral("inget program på datorn kan öppna den")},
            {"exit 4", QStringLiteral("programmet som skulle öppna den misslyckades")},
            {"exit 2", QStringLiteral("filen finns inte")},
            {"exit 7", QStringLiteral("xdg-open avslutades med kod 7")},
        };
        // PATH holds only the temporary directory, so no other xdg-open can be found.
        qputenv("PATH", bin.path().toLocal8Bit());
        for (const auto& c : cases) {
            QFile opener(bin.filePath(QStringLiteral("xdg-open")));
            // Removes the previous case's script; for the empty case nothing is written after
            // this, so there is no opener at all.
            opener.remove();
            if (*c.script != '\0') {
                QVERIFY(opener.open(QIODevice::WriteOnly));
                opener.write(QByteArray("#!/bin/sh\n") + c.script + '\n');
                opener.close();
                // Without the owner's execute bit the script could not be run.
                opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
            QStringList reasons;
            QObject context;
            // The context object lives until the end of this loop pass, which comes after the wait
            // below.
            OpenOnDesktop(QUrl(QStringLiteral("https://127.0.0.1:1/sida.htm?a=1&b=2")), &context,
                          [&](const QString& reason) { reasons << reason; });
            // The reason may arrive later through the event loop, so the check waits up to 20 s
            // for exactly one.
            QTRY_COMPARE_WITH_TIMEOUT(reasons, QStringList{c.reason}, 20000);
        }
        qputenv("PATH", path);
    }
};

QTEST_MAIN(ApplicationRulesTest)
#include "ApplicationRulesTest.moc"
