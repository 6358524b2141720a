#include "flows/Declined.h"

#include "common/Words.h"
#include "seams/Interaction.h"

QString DeclinedLine(const Interaction& ask, const QString& cancelledLine)
{
    if (!ask.LastAnswerWasDefault())
        return cancelledLine;
    return Words("Declined", QT_TRANSLATE_NOOP("Declined", "Ingen kunde tillfrågas (ingen terminal): frågan fick sitt "
                                                           "förvalda svar Nej och ingenting gjordes (--yes svarar Ja)"));
}
