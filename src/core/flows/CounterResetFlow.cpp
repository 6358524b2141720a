/*
 * Resets counters or changes the PIN of a Pelkor. ResetCountersOrChangePin runs WithPelkor inside
 * WithDeviceWritten. WithPelkor loads the settings image, replaces an out-of-range PIN with the
 * installation's factory PIN, and asks the owner through Interaction. ResetSettings or ChangePin
 * then edits PelkorEE in memory and saves it. After each save, NotInterrupted must pass before
 * success is logged.
 */
#include "flows/CounterResetFlow.h"

#include "device/VigilnavPelkor.h"
#include "flows/DeviceFrame.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"
#include "settings/FactorySettings.h"
#include "settings/PinRules.h"

namespace {

bool ResetSettings(TVigilPelkor& ab, ReportSink& log, const PinDialogResult& chosen)
{
    // One log line is written for each chosen counter, and then a single ClearCounters call takes
    // all three choices at once.
    const std::pair<bool, const char*> steps[] = {
        {chosen.trip, "Nollställer trippmätare"},
        {chosen.braking, "Nollställer retardationer"},
        {chosen.speedStatistics, "Nollställer hastighetsstatistik"},
    };
    for (const auto& [selected, line] : steps) {
        if (selected)
            log.Log(QString::fromUtf8(line));
    }
    ClearCounters(ab.PelkorEE, {chosen.trip, chosen.braking, chosen.speedStatistics});
    // The cleared counters exist only in memory until this save succeeds.
    if (!ab.SavePelkorEE()) {
        log.Log(QStringLiteral("FEL: Kunde inte spara ändringar"));
        return false;
    }
    if (!NotInterrupted(ab, QStringLiteral("Nollställningen är gjord")))
        return false;
    log.Log(QStringLiteral("Önskad nollställning genomförd."));
    return true;
}

bool ChangePin(TVigilPelkor& ab, ReportSink& log, uint16_t newPin)
{
    // The new PIN is set in the image first and reaches the device only through the save below.
    ab.PelkorEE.pin = newPin;
    if (!ab.SavePelkorEE()) {
        log.Log(QStringLiteral("Fel vid ändring av pinkod"));
        return false;
    }
    if (!NotInterrupted(ab, QStringLiteral("Pinkoden är ändrad")))
        return false;
    log.Log(QStringLiteral("Pinkod ändrad utan fel"));
    return true;
}

bool WithPelkor(TVigilPelkor& ab, ReportSink& log, Interaction& ask)
{
    if (!ab.IsPelkor) {
        log.Log(QStringLiteral("Funktionen stöds endast för Pelkor."));
        return false;
    }
    if (!ab.LoadPelkorEE(true)) {
        log.Log(QStringLiteral("FEL: Kunde inte läsa ut enhetens eeprom."));
        return false;
    }
    const std::optional<uint16_t> factoryPin = ParseFactoryPin(ab.Installation.FactoryPin);
    // HighestPin is the highest PIN the owner can type.
    if (ab.PelkorEE.pin > HighestPin) {
        // A PIN nobody can type would lock the owner out: the device gets the factory PIN back.
        if (!factoryPin) {
            log.Log(QStringLiteral("Enhetens pinkod är ogiltig och installationen anger ingen fabriksinställd pinkod "
                                   "(FactoryPin)."));
            return false;
        }
        ab.PelkorEE.pin = *factoryPin;
        ab.SavePelkorEE();
    }
    // The dialog is given the current PIN, which by now is repaired, together with the factory
    // PIN, which may be absent.
    const PinDialogResult chosen = ask.ResetOrChangePin(PinDialogSetup{ab.PelkorEE.pin, factoryPin});
    // Interrupted while the owner was asked: nothing is written.
    if (ab.StopRequested())
        return false;
    // If the dialog returns neither action, done stays false: "Klar!" is still logged, but the
    // flow returns false.
    bool done = false;
    if (chosen.action == PinDialogResult::Action::ResetCounters)
        done = ResetSettings(ab, log, chosen);
    else if (chosen.action == PinDialogResult::Action::ChangePin)
        done = ChangePin(ab, log, chosen.newPin);
    // An interrupted reset or change ends with the interruption's lines, after the detach.
    if (ab.Cancelled)
        return false;
    log.Log(QStringLiteral("Klar!"));
    return done;
}

} // namespace

bool ResetCountersOrChangePin(TVigilPelkor& ab, ReportSink& log, Interaction& ask)
{
    // The log is cleared before the device is attached.
    log.LogClear();
    const DeviceFamilies pelkorOnly{true, false, false, true};
    return WithDeviceWritten(ab, log, pelkorOnly, [&] { return WithPelkor(ab, log, ask); });
}
