#pragma once

#include "doctor/ConnectionDiagnosis.h"

#include <QString>
#include <QStringList>

#include <vector>

class ReportSink;
struct InstallationSettings;

// A finding of the connection checks as the user reads it: one Swedish sentence, and the one
// command (or step) that deals with it, empty when there is nothing to run.
struct FindingWords {
    QString Sentence;
    QString Fix;
};

FindingWords WordsFor(const Finding& finding);

// The sentence, and the fix on a line of its own ("Åtgärd: ..."), as log lines.
QStringList FindingLines(const Finding& finding);

// The name a finding has in JSON ("permissionDenied").
QString FindingKindName(FindingKind kind);

// After an attach that found no device: the checks' findings that keep the adapter from being
// used, as log lines; empty when they found nothing of the kind (no adapter at all, or one that
// should have worked), where the frame keeps its own line.
QStringList ReasonsNoDeviceWasFound(const InstallationSettings& installation);
