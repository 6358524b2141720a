/*
 * Logs the end of a flow the user declined; when the No was only the default answer because nobody
 * could be asked, a line saying so comes first.
 */
#include "flows/Declined.h"

#include "common/Words.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"

void LogDeclined(ReportSink& log, const Interaction& ask, const QString& cancelledLine)
{
    if (ask.LastAnswerWasDefault())
        log.Log(Words("Declined", QT_TRANSLATE_NOOP("Declined", "Ingen kunde tillfrågas (ingen terminal): frågan fick sitt "
                                                                "förvalda svar Nej och ingenting gjordes (--yes svarar Ja)")));
    log.Log(cancelledLine);
}
