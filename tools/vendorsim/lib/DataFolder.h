#pragma once

#include "VendorTypes.h"

#include <QString>

namespace vendorsim {

// Fills a served folder with the files a program run asks for at start: the two control files,
// a text and a web notice, the map and firmware pages, the installation file and the two
// protected folders. `webServer` is where the folder is served (the control file names the
// installation file by its full address).
void SeedSampleData(const QString& dataFolder, const QString& webServer);

// Sets KEY to value in a served control file: the first line "KEY ..." is replaced, or the line is
// added at the end when there is none. The file stays Windows-1252 text with CR LF line ends.
void SetControlValue(const QString& controlFile, const QString& key, const QString& value);

// Writes the offline map page "map.htm" into a served folder that has none, so a folder filled by
// other means (the demo data, say) still shows maps.
void SeedMapPage(const QString& dataFolder);

// The file the installation's KML icon address names (icons/track.png in a served folder),
// written when it is missing: a globe viewer opening the exported positions finds their arrows
// on this machine, without the vendor's server and its own certificate authority.
QString KmlIconFile(const QString& dataFolder);
void SeedKmlIcon(const QString& dataFolder);

// Reads REST answers from a JSON file with the members of RestData (all optional):
// {"DatabaseDate":"...", "FirmwareByHardware":{"hw":["file", ...]},
//  "MinimumFirmwareByHardware":{"hw":"2.14b3"}, "PlaceByCoordinate":{"57.50000;11.97000":"..."},
//  "DefaultPlace":"..."}. Throws std::runtime_error when the file is no such object.
RestData LoadRestData(const QString& path);

} // namespace vendorsim
