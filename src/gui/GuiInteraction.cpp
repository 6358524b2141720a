/*
 * Implements each Interaction question as a modal dialog built inside a lambda handed to Ui.UI;
 * the lambda writes the answer into a local captured by reference, and the method returns that
 * local afterwards. Most dialogs are stack objects made fresh for each question. Two are kept: the
 * camera review dialog, found among or made as a child of the main window, and the notice window
 * held in News. ReviewPersonalCams splits its work over three hand-overs so that the camera
 * download runs on the calling thread between them.
 */
#include "GuiInteraction.h"
#include "EnterPinForm.h"
#include "PinForm.h"
#include "SettingsForm.h"
#include "VigilnavSettingsForm.h"

#include "CamForm.h"
#include "DatabaseSelectForm.h"
#include "FirmwareSelectForm.h"
#include "NewVersionForm.h"
#include "NewsForm.h"
#include "LoggerForm.h"

#include "DesktopOpener.h"

#include "seams/ReportSink.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

namespace {

// Information falls out of the switch to the shared return, which also covers any value outside
// the enumeration.
QMessageBox::Icon IconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

const QString Title = QStringLiteral("PelkorLoader");

} // namespace

GuiInteraction::GuiInteraction(ReportSink& ui, UserSettings& settings, QWidget* parent)
    : Ui(ui)
    , Settings(settings)
    , Parent(parent)
{
}

GuiInteraction::~GuiInteraction() = default;

bool GuiInteraction::AskYesNo(const QString& question, MessageKind kind, bool defaultYes)
{
    bool yes = false;
    Ui.UI([&] {
        QMessageBox box(IconFor(kind), Title, question, QMessageBox::Yes | QMessageBox::No, Parent);
        // defaultYes decides which button Return presses.
        box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
        // Anything but Yes, including closing the box, counts as no.
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}

void GuiInteraction::ShowMessage(const QString& message, MessageKind kind)
{
    Ui.UI([&] {
        QMessageBox box(IconFor(kind), Title, message, QMessageBox::Ok, Parent);
        box.exec();
    });
}

std::optional<int> GuiInteraction::ChooseOne(ChoiceKind kind, const QStringList& items)
{
    std::optional<int> chosen;
    Ui.UI([&] {
        if (kind == ChoiceKind::Firmware) {
            TFirmwareSelectForm form(items, FirmwareInfoPage, Parent);
            // The QPointer becomes null when the form is destroyed, since the failure report can
            // arrive after ChooseOne has returned.
            const QPointer<QWidget> shown(&form);
            form.OpenPage = [this, shown](const QUrl& page) {
                // The failure callback captures page and the sink by value or reference rather
                // than the form, so it stays usable once the form is gone; per OpenOnDesktop it
                // runs on the user-interface thread only while Parent exists.
                OpenOnDesktop(page, Parent, [&sink = Ui, page, shown](const QString& reason) {
                    const QString failure = QStringLiteral("Sidan %1 kunde inte öppnas: %2").arg(page.toString(), reason);
                    sink.Log(failure);
                    // The owner looks at the dialog that asked for the page, not at the log under it.
                    if (shown)
                        QMessageBox::warning(shown, shown->windowTitle(), failure);
                });
            };
            if (form.exec() == QDialog::Accepted)
                chosen = form.SelectedIndex();
            return;
        }
        // Every kind other than Firmware gets the database selection form.
        TDatabaseSelectForm form(items, Parent);
        if (form.exec() == QDialog::Accepted)
            chosen = form.SelectedIndex();
    });
    return chosen;
}

PersonalCamsDialogResult GuiInteraction::ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup)
{
    PersonalCamsDialogResult result;
    // The dialog is kept by the window for the whole run, with the camera file it lists nearby
    // cameras from, fetched once.
    TCamForm* kept = nullptr;
    std::unique_ptr<TCamForm> own;
    bool needCameras = false;
    Ui.UI([&] {
        // Looks only among Parent's direct children, so a second call finds the dialog made by the
        // first together with its camera list.
        kept = Parent != nullptr ? Parent->findChild<TCamForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (kept == nullptr) {
            own = std::make_unique<TCamForm>(Settings, Ui, Parent);
            // With a parent, ownership passes to Parent so the dialog lives on after this call;
            // without one, own deletes it when the method returns.
            kept = Parent != nullptr ? own.release() : own.get();
        }
        // Read inside the hand-over because kept is a widget belonging to the user-interface
        // thread.
        needCameras = kept->db.Empty();
    });
    // Fetched here, on the operation's thread, so the dialog opens with its list of nearby
    // cameras complete; when this fails the dialog tries again itself.
    CameraCache fetched;
    // Downloads only when the dialog has no cameras yet; a failed download leaves fetched unused
    // and the list empty.
    if (needCameras && DownloadCameraCache(device, fetched))
        Ui.UI([&] { kept->db = std::move(fetched); });
    Ui.UI([&] {
        // Prepare comes before exec so the dialog opens on this device and setup; Result is read
        // once the dialog has closed.
        kept->Prepare(device, setup);
        kept->exec();
        result = kept->Result();
    });
    return result;
}

QString GuiInteraction::ChooseSaveFile(const QString& filterName, const QString& suffix, const QString& suggestedName)
{
    QString path;
    Ui.UI([&] {
        QFileDialog dialog(Parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(filterName, suffix));
        dialog.setDefaultSuffix(suffix);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Falls back to the home folder when the documents folder does not exist.
        dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
        dialog.selectFile(suggestedName);
        // A cancelled dialog leaves path empty, which is what the caller gets back.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    });
    return path;
}

bool GuiInteraction::VerifyPin(int32_t pin)
{
    bool verified = false;
    Ui.UI([&] {
        TEnterPinForm form(Parent);
        form.pin = pin;
        // The exec result is ignored: Verified alone decides, from whether OK was enabled when the
        // form closed.
        form.exec();
        verified = form.Verified();
    });
    return verified;
}

PinDialogResult GuiInteraction::ResetOrChangePin(const PinDialogSetup& setup)
{
    PinDialogResult result;
    Ui.UI([&] {
        TPinForm form(setup, Parent);
        form.exec();
        // Result is read however the form was closed; the form itself decides what a cancel leaves
        // in it.
        result = form.Result;
    });
    return result;
}

SettingsEditAnswer GuiInteraction::EditPelkorSettings(PelkorSettingsEditor& editor)
{
    SettingsEditAnswer answer;
    Ui.UI([&] {
        TSettingsForm form(editor, Ui, Parent);
        // Only acceptance is reported; the changes themselves are held by editor.
        answer.confirmed = form.exec() == QDialog::Accepted;
    });
    return answer;
}

SettingsEditAnswer GuiInteraction::EditVigilnavSettings(VigilnavSettingsEditor& editor)
{
    SettingsEditAnswer answer;
    Ui.UI([&] {
        TVigilnavSettingsForm form(editor, Parent);
        answer.confirmed = form.exec() == QDialog::Accepted;
    });
    return answer;
}

bool GuiInteraction::OfferNewVersion(bool required, const QString&, const NewVersionDownload& download)
{
    bool goOn = false;
    Ui.UI([&] {
        TNewVersionForm form(required, download, Ui, Parent);
        form.ShowAndWait();
        // A required update always stops the program; otherwise it goes on unless the form set
        // Terminate.
        goOn = !form.Terminate && !required;
    });
    return goOn;
}

bool GuiInteraction::ShowNotice(const ServerNotice& notice)
{
    bool dismissed = false;
    Ui.UI([&] {
        if (!News)
            News = std::make_unique<TNewsForm>(CaFile, Parent);
        News->ShowNotice(notice);
        // Each notice opens centred on the main window, also when the window is shown again.
        if (Parent != nullptr)
            News->move(Parent->geometry().center() - News->rect().center());
        News->exec();
        // The check box's state after the window closes is the answer.
        dismissed = News->CheckBox1->isChecked();
    });
    return dismissed;
}

void GuiInteraction::ShowLogWindow(const LogListing& listing)
{
    Ui.SetBar(0, 1);
    Ui.UI([&] {
        TLoggerForm form(listing, Parent);
        form.exec();
    });
}
