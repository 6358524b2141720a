// The firmware offered to a device: the REST service's list of Pelkor file names and the files
// themselves, checked as the catalogue checks them before anything could be installed. Any list
// gives names or a refusal; any file is either refused by its length or checked within its
// buffer; the flash start saved around an installation is whole pages longer than the image,
// or nothing when no page size is known.

#include "FuzzBytes.h"

#include "common/DeviceSerial.h"
#include "firmware/FirmwareIdentity.h"
#include "records/FirmwareList.h"
#include "server/RestEnvelope.h"

#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in(data, size);
    const uint8_t hwVer = in.Take<uint8_t>();
    const uint8_t hardware = in.Take<uint8_t>();
    const uint64_t serial = in.Take<uint64_t>();
    const uint16_t pagesize = in.Take<uint16_t>();
    const QByteArray answer = in.Piece('\0');
    const QByteArray file = in.Rest();

    try {
        const QJsonArray names = RestEnvelope::ToArray(RestEnvelope::Result(answer, QStringLiteral("ListPelkorFirmware")),
                                                       QStringLiteral("ListPelkorFirmware"));
        const QString id = DeviceSerial(serial).Hex();
        for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), MaxFirmwareEntries); ++i) {
            const QString name = names[i].toString();
            (void)name.contains(id);
            (void)QUrl(QStringLiteral("https://vendor.example/pelkor/") + name).isValid();
        }
    } catch (const ERestAnswerError&) {
    }

    for (const bool personal : {false, true}) {
        if (PelkorFileLengthAcceptable(hwVer, file.size())) {
            std::vector<uint8_t> buffer(FirmwareBufferSize, 0);
            std::copy(file.begin(), file.end(), buffer.begin());
            (void)PelkorFirmwareDescription(buffer.data(), file.size());
            (void)PelkorImageMatches(buffer.data(), PelkorImageLength(hwVer), serial, personal);
        }
        if (file.size() == qsizetype(VigilnavFirmwareFile))
            (void)VigilnavFirmwareGood(reinterpret_cast<const uint8_t*>(file.constData()), hardware, serial, personal);
    }

    const uint32_t image = uint32_t(file.size());
    const uint32_t backup = FirmwareBackupLength(image, pagesize);
    if (pagesize == 0 ? backup != 0 : (backup <= image || backup % pagesize != 0))
        std::abort();
    return 0;
}
