/*
 * Measures, asks for and changes how often the receiver reports its position and at what baud rate
 * it talks, and keeps GpsUpdateRate and GPSbaud in step. Methods that take JumpToGpsMode enter
 * pass-through themselves when it is set. Once entered, they leave it again on each return path. A
 * Vigilnav is taken to report once a second, and its rate and baud rate are not changed.
 */
#include "device/Nmea.h"
#include "device/VigilnavPelkor.h"

#include <QElapsedTimer>

namespace {

constexpr int32_t FirstSentenceWait = 3000;
// A receiver answers a question within a few sentences; this is ample even at 4800 bit/s.
constexpr int32_t AnswerWait = 300;
// The pause after each configuration sentence before the next step.
constexpr uint32_t SentencePause = 250;
const QByteArray PositionSentence = QByteArrayLiteral("$GPGGA");

} // namespace

bool TVigilPelkor::GetGpsUpdateRate(bool JumpToGpsMode)
{
    if (IsVigilnav) {
        GpsUpdateRate = 1000;
        return true;
    }
    if (JumpToGpsMode && !EnableGPS(true))
        return false;
    ClearReceiveBuffer();
    QByteArray sentence;
    if (!ReceiveGPS(PositionSentence, sentence, FirstSentenceWait, true)) {
        LeaveGpsIf(JumpToGpsMode);
        return false;
    }
    // The first sentence only syncs to the stream; the time until the next one is the interval, so
    // 980 ms snaps to 1000.
    QElapsedTimer watch;
    watch.start();
    if (!ReceiveGPS(PositionSentence, sentence, FirstSentenceWait, true)) {
        LeaveGpsIf(JumpToGpsMode);
        return false;
    }
    GpsUpdateRate = SnapUpdateRate(watch.elapsed());
    LeaveGpsIf(JumpToGpsMode);
    return true;
}

bool TVigilPelkor::AskGpsUpdateRate()
{
    if (!IsPelkor || !SendGPS(QByteArrayLiteral("$PMTK400")))
        return false;
    QElapsedTimer watch;
    watch.start();
    QByteArray reply;
    // The wait shrinks by the time already spent, so all replies together take at most AnswerWait;
    // other $PMTK sentences are skipped.
    while (ReceiveGPS(QByteArrayLiteral("$PMTK"), reply, AnswerWait - int32_t(watch.elapsed()))) {
        const QByteArray kind = GetNMEA(reply, 0);
        if (kind == "$PMTK001" && GetNMEA(reply, 1) == "400")
            return false; // a question this receiver does not know
        if (kind != "$PMTK500")
            continue;
        bool number = false;
        const int interval = GetNMEA(reply, 1).toInt(&number);
        // A missing or non-positive interval counts as no answer.
        if (!number || interval <= 0)
            return false;
        GpsUpdateRate = SnapUpdateRate(interval);
        return true;
    }
    return false;
}

bool TVigilPelkor::ChangeBaudAndRate(int32_t new_baud, int32_t new_rate, bool JumpToGpsMode)
{
    // Returns true with nothing sent, even on a Vigilnav, when both values already match.
    if (GPSbaud == new_baud && GpsUpdateRate == new_rate)
        return true;
    if (IsVigilnav)
        return false;
    if (JumpToGpsMode && !EnableGPS(true))
        return false;
    // Faster reports thin out the satellite sentences: at 100 ms they come with every 10th fix.
    const int n = SatelliteDivider(new_rate);
    SendGPS(QByteArrayLiteral("$PMTK314,0,1,1,1,") + QByteArray::number(n) + ',' + QByteArray::number(n) +
            QByteArrayLiteral(",0,0,0,0,0,0,0,0"));
    WaitMs(SentencePause);

    // Tells the receiver the new baud rate, switches the port to it, and waits for a position
    // sentence at the new speed to confirm the link.
    const auto switchBaud = [&](int32_t waitMs) {
        SendGPS(QByteArrayLiteral("$PMTK251,") + QByteArray::number(new_baud));
        WaitMs(SentencePause);
        SetBaud(new_baud);
        ClearReceiveBuffer();
        QByteArray sentence;
        return ReceiveGPS(PositionSentence, sentence, waitMs, true);
    };
    const auto setRate = [&] {
        if (GpsUpdateRate != new_rate) {
            SendGPS(QByteArrayLiteral("$PMTK220,") + QByteArray::number(new_rate));
            WaitMs(SentencePause);
        }
    };

    bool heard = true;
    if (new_baud < GPSbaud) {
        // Slower: the new interval first, so the receiver's output fits the slower line.
        setRate();
        // Waits two report intervals at the new rate, for example 400 ms for 200 ms reports.
        heard = switchBaud(2 * new_rate);
    } else {
        if (new_baud > GPSbaud)
            heard = switchBaud(2 * GpsUpdateRate);
        if (heard)
            setRate();
    }
    if (!heard) {
        LeaveGpsIf(JumpToGpsMode);
        return false;
    }
    // The stored baud rate and report rate change only on full success; any failure keeps the old
    // values.
    if (!LeaveGpsIf(JumpToGpsMode))
        return false;
    GpsUpdateRate = new_rate;
    GPSbaud = new_baud;
    return true;
}
