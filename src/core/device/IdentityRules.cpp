/*
 * Derives a device's memory geometry, model, name, version texts and version-gated capabilities
 * from identity and EEPROM bytes. It also turns device date bytes into date-times moved past the
 * GNSS week roll-over. None of the functions touches a port; each builds its result from its
 * arguments. Only PelkorVersionText writes back, through its reference argument.
 */
#include "device/IdentityRules.h"

#include "common/BitOps.h"
#include "device/Pelkor.Structs.h"

PelkorMemory PelkorMemoryFromConfig(uint8_t config_lo)
{
    // The default is a 32 Mbit flash of 8192 pages of 528 bytes, with a 128-byte EEPROM.
    PelkorMemory m{{528, 8192, QStringLiteral("32Mbit")}, 128, false};
    if (GetBit(config_lo, PelkorBits::ConfigLo64Mbit)) {
        // For 64 Mbit only the page size doubles; the page count stays 8192.
        m.flash.pagesize = 1056;
        m.flash.MemoryTypeString = QStringLiteral("64Mbit");
    }
    if (GetBit(config_lo, PelkorBits::ConfigLo128Mbit)) {
        // Tested second, so it overrides the 64 Mbit settings whenever both bits are set.
        m.flash = {4096, 4096, QStringLiteral("128Mbit")};
        m.eepromsize = 512;
        m.IsPic32 = true;
    }
    return m;
}

PelkorUnit PelkorUnitFromConfig(uint8_t config_hi, uint8_t config_lo)
{
    PelkorUnit u;
    u.UnitNameString = QStringLiteral("Pelkor");
    u.IsModel = 4;
    // GPRS and WiFi BLE are tested independently: with both, the name gets both suffixes, IsGPRS
    // stays true and the model ends as 6.
    if (GetBit(config_hi, PelkorBits::ConfigHiGPRS)) {
        u.UnitNameString += QStringLiteral(" GPRS");
        u.IsModel = 5;
        u.IsGPRS = true;
    }
    // WiFi alone or BLE alone adds nothing; both bits are needed.
    if (GetBit(config_hi, PelkorBits::ConfigHiWiFi) && GetBit(config_lo, PelkorBits::ConfigLoBLE)) {
        u.UnitNameString += QStringLiteral(" WiFi BLE");
        u.IsModel = 6;
        u.IsWIFI = true;
        u.IsBLE = true;
    }
    return u;
}

PelkorVersion PelkorVersionText(uint8_t VerHi, uint8_t VerLo, uint8_t BV_char, uint8_t& BV_subversion)
{
    PelkorVersion v{QStringLiteral("%1.%2").arg(VerHi).arg(VerLo), QString()};
    // Version 1.0 and older carry no build kind.
    if (VerHi < 1 || (VerHi == 1 && VerLo == 0))
        return v;
    switch (BV_char) {
    case 'b': v.VersionType = QStringLiteral("beta"); break;
    case 'c': v.VersionType = QStringLiteral("release"); break;
    case 'a': v.VersionType = QStringLiteral("alpha"); break;
    default:
        // An unknown build kind shows as alpha with build number 0.
        v.VersionType = QStringLiteral("alpha");
        BV_subversion = 0;
        break;
    }
    // A release with build number 0 shows only the numbers. 'c' with build 2 gives "1.8 release
    // 2", and 'b' with build 3 gives "1.8 beta 3".
    if (v.VersionType != QStringLiteral("release") || BV_subversion != 0)
        v.UnitVersionString += QStringLiteral(" %1 %2").arg(v.VersionType).arg(BV_subversion);
    return v;
}

bool PelkorHasFlashChecksum(uint8_t VerHi, uint8_t VerLo, uint8_t BV_char, uint8_t BV_subversion)
{
    if (VerHi > 1)
        return true;
    // For 1.x firmware this holds from 1.9 on, for 1.8 beyond alpha, or for any build number above
    // 5. So 1.8 alpha 6 qualifies and 1.8 alpha 5 does not; 0.x never does.
    return VerHi == 1 && (VerLo > 8 || (VerLo == 8 && BV_char > 'a') || BV_subversion > 5);
}

FlashGeometry VigilnavModel3Geometry()
{
    return {264, 2048, QStringLiteral("AT45DB041")};
}

FlashGeometry VigilnavFtdiGeometry(uint8_t memoryTypeByte)
{
    switch (memoryTypeByte) {
    case 1: return {32, 1024, QStringLiteral("24FC256")};
    case 2: return {32, 2048, QStringLiteral("24FC512")};
    default: return {0, 0, QStringLiteral("Unknown")};
    }
}

int32_t VigilnavMaxCam(uint32_t flashsize)
{
    // A flash of under 16 bytes holds no records; 1036 bytes hold (1036 - 16) / 10 = 102.
    return flashsize < 16 ? 0 : static_cast<int32_t>((flashsize - 16) / 10);
}

bool VigilnavGpsTalkCapable(uint8_t VerHi, uint8_t VerLo)
{
    // From 2.9 on; every 3.x and later version also counts.
    return VerHi > 2 || (VerHi == 2 && VerLo >= 9);
}

bool VigilnavHasEeprom(uint8_t VerHi, uint8_t VerLo)
{
    return VerHi > 2 || (VerHi == 2 && VerLo >= 5);
}

QString VigilnavVersionText(uint8_t VerHi, uint8_t VerLo, bool IsLogger, int32_t IsModel, uint8_t HardWare)
{
    QString text = QStringLiteral("%1.%2").arg(VerHi).arg(VerLo);
    if (IsLogger)
        text += QLatin1Char('L');
    if (IsModel >= 1 && IsModel <= 3)
        text += QStringLiteral(" (Modell %1)").arg(IsModel);
    text += QStringLiteral(" 0x") + QStringLiteral("%1").arg(HardWare, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

int DeviceYear(uint8_t yearByte)
{
    // Year byte 79 is 2079 and 80 is 1980.
    return yearByte < 80 ? 2000 + yearByte : 1900 + yearByte;
}

QDateTime RollOverForward(const QDateTime& t, const QDate& today)
{
    if (!t.isValid() || !today.isValid())
        return t;
    // The limit is midnight UTC, 7168 days before today. A date 7200 days back is on or before it,
    // so it moves once, to 32 days back.
    const QDateTime limit(today.addDays(-RollOverDays), QTime(0, 0), Qt::UTC);
    QDateTime moved = t;
    while (moved <= limit)
        moved = moved.addDays(RollOverDays);
    return moved;
}

QDateTime DeviceDateTime(uint8_t yearByte, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second)
{
    // Bytes naming no real date, such as month 13 or 30 February, give an invalid date and so an
    // empty result.
    const QDate date(DeviceYear(yearByte), month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
