#pragma once

#include <QString>

class Interaction;
class ReportSink;
class TVigilPelkor;

// Takes a backup of the attached device into the file at path: attaches, asks for the logbook PIN
// where the owner wants it (the backup holds the whole log), reads the used flash, writes the file
// and detaches. Every line goes to log; true when it ended with "Säkerhetskopian är sparad i ...".
// A failed read logs the first reason it had, not what the detach after it may report.
bool BackupDeviceFlow(TVigilPelkor& ab, ReportSink& log, Interaction& ui, const QString& path);
