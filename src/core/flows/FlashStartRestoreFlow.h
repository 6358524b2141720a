#pragma once

#include <QByteArray>

class ReportSink;
class TVigilPelkor;

// Writes the flash start saved before a firmware installation (or any device backup's flash
// ranges) back to the attached device, which must be the device the file was taken from: same
// serial, same flash geometry. The file is checked whole before anything is written. True when
// it ended with its success line.
bool RestoreFlashStart(TVigilPelkor& ab, ReportSink& log, const QByteArray& file);
