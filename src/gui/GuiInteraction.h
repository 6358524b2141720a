#pragma once

#include "seams/Interaction.h"

#include <QUrl>
#include <memory>

class QWidget;
class TNewsForm;
class ReportSink;
class UserSettings;

// The window program's answers: modal dialogs over the main window, built and shown on the
// user-interface thread through the reporting channel's UI hand-over while the worker waits.
class GuiInteraction : public Interaction {
public:
    GuiInteraction(ReportSink& ui, UserSettings& settings, QWidget* parent);
    ~GuiInteraction() override;

    bool AskYesNo(const QString& question, MessageKind kind, bool defaultYes) override;
    void ShowMessage(const QString& message, MessageKind kind) override;
    std::optional<int> ChooseOne(ChoiceKind kind, const QStringList& items) override;
    PersonalCamsDialogResult ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup) override;
    QString ChooseSaveFile(const QString& filterName, const QString& suffix, const QString& suggestedName) override;
    bool VerifyPin(int32_t pin) override;
    PinDialogResult ResetOrChangePin(const PinDialogSetup& setup) override;
    SettingsEditAnswer EditPelkorSettings(PelkorSettingsEditor& editor) override;
    SettingsEditAnswer EditVigilnavSettings(VigilnavSettingsEditor& editor) override;
    void ShowLogWindow(const LogListing& listing) override;

    // The vendor's page about the firmware versions, offered in the firmware selection window.
    QUrl FirmwareInfoPage;

    // ---- Start-up checks: the new-version window and the notice window ----
    bool OfferNewVersion(bool required, const QString& address, const NewVersionDownload& download) override;
    bool ShowNotice(const ServerNotice& notice) override;

private:
    ReportSink& Ui;
    UserSettings& Settings;
    QWidget* Parent;
    // Made for the first notice and kept for the others.
    std::unique_ptr<TNewsForm> News;
};
