#pragma once

#include <QString>

class Interaction;
class ReportSink;
class TVigilPelkor;

// "Inställningar": reads the attached device's settings (a Pelkor's settings image and its GNSS
// receiver, a Vigilnav's flash header), lets the owner edit them and writes them back.
class SettingsFlow {
public:
    SettingsFlow(TVigilPelkor& ab, ReportSink& log, Interaction& ask);

    // The whole flow; true when it ended with "Sparat utan fel.".
    bool Run();
    // Reads the settings as the flow does and logs every setting the editor covers as
    // "name = value"; writes nothing. True when they could be read.
    bool Show();

private:
    TVigilPelkor& ab;
    ReportSink& log;
    Interaction& ask;

    bool Attached(bool edit);
    bool Pelkor(bool edit);
    bool Vigilnav(bool edit);
    // The receiver's description and report interval, learned through pass-through.
    QString IdentifyReceiver();
    bool Fail(const QString& line);
};
