#pragma once

struct DeviceReadout;
class ReportSink;
class TVigilPelkor;
class UserSettings;

// "Visa information": reads the attached device and logs what it knows, one fact a line, ending
// with "Klart!" (true) or with the line of the step that failed (false). Writes nothing to it.
// When it ends with "Klart!" and found is given, found holds the facts behind the lines. With
// settings, a database stamp of an installation the program saw begin but not finish is shown as
// such, not as an installed database.
bool ShowDeviceInformation(TVigilPelkor& ab, ReportSink& log, const UserSettings* settings = nullptr,
                           DeviceReadout* found = nullptr);
