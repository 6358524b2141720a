/*
 * Identifies the GNSS receiver inside a device and stores a description in GPSInfoString. Once
 * pass-through is enabled, a Vigilnav is asked the binary version query first and then the NemeriX
 * query. Any device then falls back to the $PMTK605 query. Every path that gets an answer disables
 * pass-through and returns true. With no answer the text becomes "Okänd" and the result is false.
 */
#include "device/VigilnavPelkor.h"

#include <QDate>
#include <QLocale>

#include <array>

namespace {

// The binary software-version query of the receivers fitted in Vigilnav units.
constexpr std::array<uint8_t, 9> VersionQuery{0xA0, 0xA1, 0x00, 0x02, 0x02, 0x01, 0x03, 0x0D, 0x0A};
constexpr uint8_t BinaryStart = 0xA0;
const QByteArray NemerixQuery = QByteArrayLiteral("\r\n$PNMRX111,HOT*17\r\n");

QString VersionText(const uint8_t* r)
{
    // Bytes 15 to 17 of the 21-byte reply hold the year counted from 2000, the month and the day.
    const QDate revision(r[15] + 2000, r[16], r[17]);
    return QStringLiteral("SkyTraq, Kernel %1.%2.%3 Version %4.%5.%6 Revision %7")
        .arg(r[7])
        .arg(r[8])
        .arg(r[9])
        .arg(r[11])
        .arg(r[12])
        .arg(r[13])
        .arg(QLocale().toString(revision, QLocale::ShortFormat));
}

} // namespace

bool TVigilPelkor::IdentifyGPS()
{
    AT_Result.clear();
    if (!EnableGPS(true))
        return false;
    if (IsVigilnav) {
        std::array<uint8_t, 21> reply{};
        SendBuffer(VersionQuery.data(), uint32_t(VersionQuery.size()));
        // Two 9-byte messages are read and set aside before the 21-byte one. The version text is
        // set only if that one arrives, yet true is returned either way.
        if (CatchMessage(BinaryStart, 9, reply.data(), 3000)) {
            CatchMessage(BinaryStart, 9, reply.data(), 1000);
            if (CatchMessage(BinaryStart, 21, reply.data(), 1000))
                GPSInfoString = VersionText(reply.data());
            DisableGPS();
            return true;
        }
        SendString(NemerixQuery);
        QByteArray answer;
        ReceiveGPS(QByteArrayLiteral("$PNM"), answer, 3000);
        if (!answer.isEmpty()) {
            const qsizetype name = answer.indexOf("NemeriX");
            // Without the NemeriX name, the text starts after the first character. It runs up to
            // and including '*', or to the end when there is none.
            const qsizetype from = name >= 0 ? name : 1;
            const qsizetype star = answer.indexOf('*', from);
            GPSInfoString = QString::fromLatin1(answer.mid(from, star < 0 ? -1 : star - from + 1));
            DisableGPS();
            return true;
        }
    }
    SendGPS(QByteArrayLiteral("$PMTK605"));
    QByteArray reply;
    if (ReceiveGPS(QByteArrayLiteral("$PMTK705"), reply, 1000)) {
        // Field 1 of the $PMTK705 reply is used as text and field 2 as a number; a non-numeric
        // field 2 shows as 0.
        GPSInfoString = QStringLiteral("MediaTek Firmware Release ") + QString::fromLatin1(GetNMEA(reply, 1)) +
            QStringLiteral(" Model ID ") + QString::number(GetNMEA(reply, 2).toInt());
        DisableGPS();
        return true;
    }
    GPSInfoString = QStringLiteral("Okänd");
    DisableGPS();
    return false;
}
