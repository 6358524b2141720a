/*
 * Builds the strings a Pelkor is named by in calls to the vendor's firmware methods: a hardware
 * code from its identity record and a version text from its version and build bytes.
 */
#include "firmware/FirmwareIdentity.h"

#include "device/VigilnavPelkor.h"

namespace {

QString Hex(uint64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString PelkorHardwareCode(const DeviceIdentity& device)
{
    const PELKOR_TYPE& type = device.Pelkor_Type;
    // Example: on HW_Ver 0, config_hi 0x12, config_lo 0x20 and software_config 0x04 give "122104".
    const uint8_t configLo = type.HW_Ver == 0 ? uint8_t(type.config_lo.Data | 0x01) : type.config_lo.Data;
    return Hex(type.config_hi.Data, 2) + Hex(configLo, 2) + Hex(type.software_config.Data, 2);
}

QString PelkorFirmwareVersionText(const TVigilPelkor& ab)
{
    QString text = QStringLiteral("%1.%2").arg(ab.VerHi).arg(ab.VerLo);
    // With no version type the text is read as a release, "c0".
    if (ab.VersionType.isEmpty())
        return text + QStringLiteral("c0");
    return text + QChar::fromLatin1(char(ab.PelkorEE.BV_char)) + QString::number(ab.PelkorEE.BV_subversion);
}
