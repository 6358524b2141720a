#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// NMEA 0183 sentences as the receiver inside a device speaks them. Pure: no port.

// Exclusive-or of every character of text.
uint8_t NmeaChecksum(const QByteArray& text);
// "$" + body (given with or without its "$") + "*" + two upper-case hex digits + CR LF.
QByteArray NmeaSentence(const QByteArray& sentence);
// Field n of a sentence: 0 is the address ("$GPGGA"); field n runs from the n-th comma to the next
// comma, "*" or the end. Empty when the sentence has fewer than n commas.
QByteArray NmeaField(const QByteArray& sentence, int n);

// Watches a byte stream for a sentence that starts with lookFor. With glonass, an "N" may stand for
// the "P" after the two first characters, so "$GPGGA" also accepts "$GNGGA".
class NmeaMatcher {
public:
    NmeaMatcher(QByteArray lookFor, bool glonass);
    // Nothing until a line end closes a matching sentence; then whether its checksum is right.
    std::optional<bool> Feed(uint8_t byte);
    // The sentence collected so far, from "$" up to the character before the line end.
    const QByteArray& Response() const { return collected; }

private:
    QByteArray lookFor;
    bool glonass;
    int matched = 0;
    QByteArray collected;

    bool Matches(uint8_t byte) const;
};

// Whether the sentence's own checksum (two hex digits after "*") matches its text.
bool NmeaChecksumValid(const QByteArray& sentence);

// A measured interval between position reports snapped to the receiver's settings, ms.
int32_t SnapUpdateRate(int64_t measuredMs);
// Every how many fixes the satellite sentences come at a given report interval.
int SatelliteDivider(int32_t rateMs);
