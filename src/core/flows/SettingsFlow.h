#pragma once

#include <QString>

#include <functional>

class Interaction;
class SettingsEditorBase;
class ReportSink;
class TVigilPelkor;

// "Inställningar": reads the attached device's settings (a Pelkor's settings image and its GNSS
// receiver, a Vigilnav's flash header), lets the owner edit them and writes them back.
class SettingsFlow {
public:
    SettingsFlow(TVigilPelkor& ab, ReportSink& log, Interaction& ask);

    // The whole flow; true when it ended with "Sparat utan fel.".
    bool Run();
    // Reads the settings as the flow does and hands the loaded editor to shown while the device
    // is still attached; writes nothing. True when they could be read.
    using Shown = std::function<void(const SettingsEditorBase& editor)>;
    bool Show(const Shown& shown);

private:
    TVigilPelkor& ab;
    ReportSink& log;
    Interaction& ask;
    Shown showTo;

    bool Attached(bool edit);
    bool Pelkor(bool edit);
    bool Vigilnav(bool edit);
    // The receiver's description and report interval, learned through pass-through.
    QString IdentifyReceiver();
    bool Fail(const QString& line);
};
