/*
 * Logbook reads need the PIN only on a Pelkor whose settings flag asks for it; any other device
 * passes without a question.
 */
#include "flows/LogbookPin.h"

#include "device/VigilnavPelkor.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"

bool LogbookPinAccepted(TVigilPelkor& ab, Interaction& ui, ReportSink& log)
{
    if (!ab.IsPelkor || !ab.PelkorEE.flags8.Get(FLAGS8_TYPE::LogNeedsPin))
        return true;
    if (ui.VerifyPin(ab.PelkorEE.pin))
        return true;
    log.Log(QStringLiteral("Korrekt pinkod är ej angiven"));
    return false;
}
