#pragma once

#include <QString>

class ReportSink;
class TVigilPelkor;

// Reads the personal positions from the attached device and writes them as a KML file:
// attach, read, write, detach, one final line. True when it ended with the success line.
bool ExportPersonalCamsToKml(TVigilPelkor& device, ReportSink& log, const QString& filename);
