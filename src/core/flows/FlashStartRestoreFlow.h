#pragma once

#include <QByteArray>
#include <QString>

class ReportSink;
class TVigilPelkor;

// Writes the flash start saved before a firmware installation (or any device backup's flash
// ranges) back to the attached device, which must be the device the file was taken from: same
// serial, same flash geometry. The file is checked whole before anything is written. True when
// it ended with its success line.
bool RestoreFlashStart(TVigilPelkor& ab, ReportSink& log, const QByteArray& file);
// The same from the file at path; a file that cannot be read is said in the log.
bool RestoreFlashStartFile(TVigilPelkor& ab, ReportSink& log, const QString& path);

// The flash start to offer back to a device just identified: the newest one saved for its serial,
// when the device's flash area map cannot be read, as after a firmware installation cut short.
// Empty otherwise (and for a Vigilnav, which has no map to judge by).
QString FlashStartToOffer(TVigilPelkor& ab);
