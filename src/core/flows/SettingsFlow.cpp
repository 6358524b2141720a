#include "flows/SettingsFlow.h"

#include "device/VigilnavPelkor.h"
#include "flows/DeviceFrame.h"
#include "seams/Interaction.h"
#include "seams/ReportSink.h"
#include "settings/PelkorSettingsEditor.h"
#include "settings/VigilnavSettingsEditor.h"

namespace {

const QString Cancelled = QStringLiteral("Operationen avbruten av användaren.");
const QString Saved = QStringLiteral("Sparat utan fel.");
const QString NotSaved = QStringLiteral("Kunde inte spara de nya inställningarna.");
const QString SavedNote = QStringLiteral("De nya inställningarna är sparade");

QString Refused(const QString& why)
{
    return QStringLiteral("Inställningarna sparades inte: ") + why;
}

// Why the editor, as it was left, must not be saved; nothing when it may. A refusal is told as
// one, never as a cancellation, and the save rule is asked once more whoever confirmed.
std::optional<QString> NotToBeSaved(const SettingsEditAnswer& answer, const SettingsEditorBase& editor)
{
    if (!answer.confirmed)
        return answer.refusal.isEmpty() ? Cancelled : Refused(answer.refusal);
    if (const std::optional<QString> rule = editor.SaveRefusal())
        return Refused(*rule);
    return std::nullopt;
}

} // namespace

SettingsFlow::SettingsFlow(TVigilPelkor& device, ReportSink& sink, Interaction& interaction)
    : ab(device)
    , log(sink)
    , ask(interaction)
{
}

bool SettingsFlow::Run()
{
    log.LogClear();
    bool attached = false;
    const bool saved = WithDeviceWritten(ab, log, DeviceFamilies{}, [&] {
        attached = true;
        return Attached(true);
    });
    // Support asks for the reason the device was not found.
    if (!attached)
        log.Log(QString::number(ab.Error));
    return saved;
}

bool SettingsFlow::Show(const Shown& shown)
{
    showTo = shown;
    return WithAttachedDevice(ab, log, DeviceFamilies{}, [this] { return Attached(false); });
}

bool SettingsFlow::Fail(const QString& line)
{
    log.Log(line);
    return false;
}

bool SettingsFlow::Attached(bool edit)
{
    log.Log(QStringLiteral("Laddar in aktuella inställningar..."));
    return ab.IsVigilnav ? Vigilnav(edit) : Pelkor(edit);
}

bool SettingsFlow::Vigilnav(bool edit)
{
    CFG record{};
    if (!ab.ReadFlash(0, sizeof record, reinterpret_cast<uint8_t*>(&record)))
        return ab.StopRequested() ? false : Fail(QStringLiteral("Kunde inte läsa ut inställningarna"));
    VigilnavSettingsEditor editor;
    editor.Load(record, ab.IsModel, ab.IsLogger);
    if (!edit) {
        if (!NotInterrupted(ab))
            return false;
        showTo(editor);
        return true;
    }
    if (const std::optional<QString> why = NotToBeSaved(ask.EditVigilnavSettings(editor), editor))
        return Fail(*why);
    // Interrupted while the editor was open: nothing is written.
    if (ab.StopRequested())
        return false;
    editor.Save(record);
    if (!ab.ProgramFlash(0, sizeof record, reinterpret_cast<const uint8_t*>(&record), true))
        return Fail(NotSaved);
    if (!NotInterrupted(ab, SavedNote))
        return false;
    log.Log(Saved);
    return true;
}

QString SettingsFlow::IdentifyReceiver()
{
    log.Log(QStringLiteral("Identifierar GPS/GNSS-modulen..."));
    QString info;
    ab.GpsUpdateRate = 1000;
    ab.GPSbaud = 9600;
    ab.EnableGPS(true);
    ab.SendGPS(QByteArrayLiteral("$PMTK605"));
    ab.WaitMs(250);
    QByteArray reply;
    if (ab.ReceiveGPS(QByteArrayLiteral("$PMTK705"), reply, 1000)) {
        info = QString::fromLatin1(TVigilPelkor::GetNMEA(reply, 1) + ' ' + TVigilPelkor::GetNMEA(reply, 2) + ' ' +
                                   TVigilPelkor::GetNMEA(reply, 3));
    }
    // Asked first: measuring listens through one interval or two.
    if (!ab.AskGpsUpdateRate() && !ab.GetGpsUpdateRate(false)) {
        log.Log(QStringLiteral("Misslyckades att identifiera GPS/GNSS-modulens uppdaterings frekvens."));
        ab.GpsUpdateRate = 1000;
    }
    ab.DisableGPS();
    return info;
}

bool SettingsFlow::Pelkor(bool edit)
{
    if (!ab.LoadPelkorEE(true))
        return Fail(QStringLiteral("Kunde inte läsa ut inställningarna."));
    const QString gpsInfo = IdentifyReceiver();
    if (ab.StopRequested())
        return false;

    PelkorSettingsEditor editor;
    editor.VerifyPin = [this](int32_t pin) { return ask.VerifyPin(pin); };
    editor.Play = [this](int sound) { return ab.PlaySound(uint8_t(sound)); };
    editor.StandardSettings = [this, gpsInfo](PelkorSettingsEditor& e) {
        // Areas 2 and 5 back to the factory's, keeping the database date and build bytes; the
        // device is written only when the editor is confirmed.
        ab.PelkorEEFactorySetting(false, true, false, false, true, false, true);
        e.UpdateFormWithSettings(ab.PelkorEE, ab.IsCam, ab.IsLogger, ab.IsWIFI, ab.GpsUpdateRate, ab.GPSbaud, gpsInfo);
    };
    editor.UpdateFormWithSettings(ab.PelkorEE, ab.IsCam, ab.IsLogger, ab.IsWIFI, ab.GpsUpdateRate, ab.GPSbaud, gpsInfo);
    if (!edit) {
        if (!NotInterrupted(ab))
            return false;
        log.Log(QStringLiteral("GPS/GNSS modul: ") + gpsInfo);
        showTo(editor);
        return true;
    }
    if (const std::optional<QString> why = NotToBeSaved(ask.EditPelkorSettings(editor), editor))
        return Fail(*why);
    if (ab.StopRequested())
        return false;

    // The receiver's speed and the settings memory are one save: once it has begun it runs to its
    // end, or the device would be left half as the owner confirmed and half as it was.
    const RecoveryScope committed(ab);
    log.Log(QStringLiteral("Sparar nya inställningar..."));
    if (!ab.ChangeBaudAndRate(editor.Wanted_GpsBaud, editor.Wanted_GpsRate, true))
        log.Log(QStringLiteral("Kunde inte ändra baudrate och uppdateringsfrekvens på GPS/GNSS mottagaren."));
    editor.UpdatePelkorEEWithSettings(ab.PelkorEE);
    if (!ab.SavePelkorEE())
        return Fail(NotSaved);
    if (!NotInterrupted(ab, SavedNote))
        return false;
    log.Log(Saved);
    return true;
}
