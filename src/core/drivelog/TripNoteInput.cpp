/*
 * Parses and checks what a user typed for a trip's notes, travel type and odometer readings.
 * ApplyNoteChanges edits a copy of the notes and writes it back only when every given field is
 * valid. On failure it leaves the notes unchanged and sets why to a translated reason.
 * OdometerFromText does the number parsing for both odometer readings.
 */
#include "drivelog/TripNoteInput.h"

#include "common/Translated.h"

#include <QLocale>

#include <cmath>

namespace {

const char* const NoteInputContext = "TripNoteInput";
// Upper bound, in kilometres, for an odometer reading; both ends are inclusive.
constexpr double HighestReadingKm = 9999999;

} // namespace

std::optional<double> OdometerFromText(const QString& text, bool& ok)
{
    QString typed = text.trimmed();
    ok = true;
    // Empty or blank text is valid and means no reading, which clears a stored value.
    if (typed.isEmpty())
        return std::nullopt;
    // A decimal comma becomes a dot, so "12,5" and "12.5" both give 12.5. "1,234.5" becomes
    // "1.234.5" and fails.
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    const double km = QLocale::c().toDouble(typed, &ok);
    // Infinite and NaN values, negatives and readings above the limit are rejected.
    ok = ok && std::isfinite(km) && km >= 0 && km <= HighestReadingKm;
    return ok ? std::optional<double>(km) : std::nullopt;
}

bool ApplyNoteChanges(const TripNoteChanges& changes, TripNotes& notes, QString& why)
{
    TripNotes changed = notes;
    if (changes.TravelType) {
        const QString type = changes.TravelType->trimmed().toLower();
        // Both spellings are accepted, with and without the accented letter.
        if (type == QStringLiteral("tjänst") || type == QStringLiteral("tjanst"))
            changed.TravelType = LogTravel::Business;
        else if (type == QStringLiteral("privat"))
            changed.TravelType = LogTravel::Private;
        else if (type == QStringLiteral("enheten") || type.isEmpty())
            changed.TravelType.reset();
        else {
            why = Translated(NoteInputContext, QT_TRANSLATE_NOOP("TripNoteInput", "Restypen är tjänst, privat eller enheten, inte %1"))
                      .arg(*changes.TravelType);
            return false;
        }
    }
    for (const auto& [typed, field] : {std::pair{&changes.Errand, &changed.Errand}, std::pair{&changes.Visited, &changed.Visited},
                                       std::pair{&changes.Note, &changed.Note}})
        if (*typed)
            *field = (*typed)->trimmed();
    for (const auto& [typed, field] : {std::pair{&changes.OdometerStart, &changed.OdometerStartKm},
                                       std::pair{&changes.OdometerEnd, &changed.OdometerEndKm}}) {
        if (!*typed)
            continue;
        bool ok = false;
        *field = OdometerFromText(**typed, ok);
        if (!ok) {
            why = Translated(NoteInputContext, QT_TRANSLATE_NOOP("TripNoteInput",
                                                        "Mätarställningen är ett antal kilometer (0 till 9 999 999), inte %1"))
                      .arg(**typed);
            return false;
        }
    }
    // Compared after the changes, so new values are checked against stored ones: a stored start of
    // 1200 with a new end of 1100 is rejected.
    if (changed.OdometerStartKm && changed.OdometerEndKm && *changed.OdometerEndKm < *changed.OdometerStartKm) {
        why = Translated(NoteInputContext, QT_TRANSLATE_NOOP("TripNoteInput", "Mätarställningen vid slutet är lägre än vid starten"));
        return false;
    }
    notes = changed;
    return true;
}
