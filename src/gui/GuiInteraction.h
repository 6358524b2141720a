#pragma once

#include "seams/Interaction.h"

#include <QUrl>

class QWidget;
class ReportSink;
class UserSettings;

// The window program's answers: modal dialogs over the main window, built and shown on the
// user-interface thread through the reporting channel's UI hand-over while the worker waits.
class GuiInteraction : public Interaction {
public:
    GuiInteraction(ReportSink& ui, UserSettings& settings, QWidget* parent);

    bool AskYesNo(const QString& question, MessageKind kind, bool defaultYes) override;
    void ShowMessage(const QString& message, MessageKind kind) override;
    std::optional<int> ChooseOne(ChoiceKind kind, const QStringList& items) override;
    PersonalCamsDialogResult ReviewPersonalCams(TVigilPelkor& device, const PersonalCamsDialogSetup& setup) override;
    QString ChooseSaveFile(const QString& filterName, const QString& suffix) override;
    bool VerifyPin(int32_t pin) override;
    void ShowLogWindow(const LogListing& listing) override;

    // The vendor's page about the firmware versions, offered in the firmware selection window.
    QUrl FirmwareInfoPage;

private:
    ReportSink& Ui;
    UserSettings& Settings;
    QWidget* Parent;
};
