#pragma once

#include <QString>

class Interaction;
class ReportSink;

// Ends a flow after a No to its question with cancelledLine; when the No was the default answer
// given because nobody could be asked, a line saying so comes first.
void LogDeclined(ReportSink& log, const Interaction& ask, const QString& cancelledLine);
