#pragma once

struct DeviceReadout;
class ReportSink;
class TVigilPelkor;

// "Visa information": reads the attached device and logs what it knows, one fact a line, ending
// with "Klart!" (true) or with the line of the step that failed (false). Writes nothing to it.
// When it ends with "Klart!" and found is given, found holds the facts behind the lines.
bool ShowDeviceInformation(TVigilPelkor& ab, ReportSink& log, DeviceReadout* found = nullptr);
