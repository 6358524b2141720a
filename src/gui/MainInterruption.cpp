// What the main window does when device work is interrupted: the question before a close, the
// orderly close on a termination signal, the start-up checks cut short by either, the log kept
// after a failure, and the offer to write back a flash start that an interrupted firmware
// installation left behind.

#include "MainUnit.h"

#include "flows/FlashStartRestoreFlow.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

namespace {

constexpr int DismissIntervalMs = 50;
const QString CloseQuestionName = QStringLiteral("CloseQuestion");

} // namespace

bool TMainForm::CloseConfirmed()
{
    if (closeUnasked || !FOpBusy())
        return true;
    // A second close while the question is open changes nothing; a signal meanwhile dismisses
    // the question and closes all the same.
    if (askingToClose)
        return false;
    askingToClose = true;
    QMessageBox question(QMessageBox::Warning, QStringLiteral("PelkorLoader"),
                         QStringLiteral("En uppdatering pågår. Om du stänger nu avbryts den, och det som redan skrivits "
                                        "till enheten återställs så långt det går. Vill du stänga ändå?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(CloseQuestionName);
    question.setDefaultButton(QMessageBox::No);
    const bool yes = question.exec() == QMessageBox::Yes;
    askingToClose = false;
    // Work that ended while the question was open changes its text, not its answer: "Nej" keeps
    // the window open whatever happened meanwhile.
    return yes || closeUnasked;
}

void TMainForm::CloseQuestionFollowsWork()
{
    if (auto* question = findChild<QMessageBox*>(CloseQuestionName, Qt::FindDirectChildrenOnly))
        question->setText(tr("Arbetet med enheten är avslutat. Vill du stänga programmet?"));
}

void TMainForm::CloseOnSignal()
{
    if (closeUnasked)
        return;
    closeUnasked = true;
    // The work stops at its next safe point at once, not only when the close gets that far.
    if (ab && FOpBusy()) {
        ab->Cancelled = true;
        closeCancelledWork = true;
    }
    CancelStartupChecks();
    connect(&dialogDismisser, &QTimer::timeout, this, &TMainForm::DismissDialogs);
    dialogDismisser.start(DismissIntervalMs);
    DismissDialogs();
    close();
}

void TMainForm::CancelStartupChecks()
{
    if (!ab || !StartupThread.joinable())
        return;
    // The program ends without what the checks were to find out, as when the server is out of
    // reach.
    ab->Cancelled = true;
    closeCancelledWork = true;
    DismissDialogs();
}

void TMainForm::DismissDialogs()
{
    // Every dialog on screen is answered, not only the topmost modal one: each may hold work that
    // waits for its answer.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == this)
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else if (window->isModal())
            window->close();
    }
}

void TMainForm::RecordOutcome(bool well)
{
    lastOperationEndedWell = well;
}

void TMainForm::OfferFlashStartRestore(const QString& path)
{
    if (closing || FOpBusy())
        return;
    const QString saved = QLocale().toString(QFileInfo(path).lastModified(), QLocale::ShortFormat);
    QMessageBox offer(QMessageBox::Warning, QStringLiteral("PelkorLoader"),
                      QStringLiteral("Enhetens flashminne saknar en giltig flashkarta, troligen efter en avbruten "
                                     "firmwareuppdatering. Början av flashminnet sparades före uppdateringen (%1):\n%2\n\n"
                                     "Vill du skriva tillbaka den nu?")
                          .arg(saved, path),
                      QMessageBox::Yes | QMessageBox::No, this);
    offer.setObjectName(QStringLiteral("RestoreOffer"));
    offer.setDefaultButton(QMessageBox::Yes);
    // The window may have been closed while the offer was open.
    if (offer.exec() != QMessageBox::Yes || closing)
        return;
    LogClear();
    RunWatchedDeviceOp([this, path] { return RestoreFlashStartFile(*ab, *this, path); });
}
