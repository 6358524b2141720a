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

#include "seams/ReportSink.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace {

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
        box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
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
            if (form.exec() == QDialog::Accepted)
                chosen = form.SelectedIndex();
            return;
        }
        TDatabaseSelectForm form(items, Parent);
        if (form.exec() == QDialog::Accepted)
            chosen = form.SelectedIndex();
    });
    return chosen;
}

PersonalCamsDialogResult GuiInteraction::ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup)
{
    PersonalCamsDialogResult result;
    Ui.UI([&] {
        // The dialog is kept by the window for the whole run: its camera file is fetched once and
        // its map is not reloaded for a position it already shows.
        TCamForm* kept = Parent != nullptr ? Parent->findChild<TCamForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        std::unique_ptr<TCamForm> own;
        if (kept == nullptr) {
            own = std::make_unique<TCamForm>(Settings, Parent);
            kept = Parent != nullptr ? own.release() : own.get();
        }
        kept->Prepare(device, setup);
        kept->exec();
        result = kept->Result();
    });
    return result;
}

QString GuiInteraction::ChooseSaveFile(const QString& filterName, const QString& suffix)
{
    QString path;
    Ui.UI([&] {
        QFileDialog dialog(Parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(filterName, suffix));
        dialog.setDefaultSuffix(suffix);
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
        result = form.Result;
    });
    return result;
}

SettingsEditAnswer GuiInteraction::EditPelkorSettings(PelkorSettingsEditor& editor)
{
    SettingsEditAnswer answer;
    Ui.UI([&] {
        TSettingsForm form(editor, Parent);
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
        TNewVersionForm form(required, download, Parent);
        form.ShowAndWait();
        goOn = !form.Terminate && !required;
    });
    return goOn;
}

bool GuiInteraction::ShowNotice(const ServerNotice& notice)
{
    bool dismissed = false;
    Ui.UI([&] {
        if (!News)
            News = std::make_unique<TNewsForm>(Parent);
        News->ShowNotice(notice);
        // Each notice opens centred on the main window, also when the window is shown again.
        if (Parent != nullptr)
            News->move(Parent->geometry().center() - News->rect().center());
        News->exec();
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
