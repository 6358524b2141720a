#pragma once

#include <QString>

struct FirmwareListStruct;
class Interaction;
class ReportSink;
class TVigilPelkor;
class UserSettings;

// The firmware update as the user runs it: find the device, list the firmware files that suit it,
// let the user choose, install, show the new identity and make sure the camera database in the
// flash is still usable, reinstalling it when it is not.
class FirmwareUpdateFlow {
public:
    FirmwareUpdateFlow(TVigilPelkor& device, ReportSink& log, Interaction& ask, UserSettings& settings);

    // The firmware button's work (the log already cleared by the caller). True when it ended with
    // "Uppdatering slutförd". The device is detached on every path.
    bool Button_Firmware();

    // For the reinstallation of the database that may follow: the copy of the personal positions
    // to put back when the device's cannot be read (DatabaseUpdateFlow::PositionCopy).
    QString PositionCopy;

private:
    bool Update();
    void ShowIdentity();
    // After the installation: whether the device reports the firmware it was given, said in the
    // log when it does not.
    bool NewFirmwareReported(const FirmwareListStruct& entry, const QString& versionBefore);
    bool EnsureDatabase();

    TVigilPelkor& ab;
    ReportSink& Sink;
    Interaction& Ask;
    UserSettings& Settings;
};
