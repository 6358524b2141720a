#pragma once

#include "cameras/ImportedPoints.h"

#include <QXmlStreamReader>

// What the XML readers share.
namespace XmlPoints {
// The whole file refused because it is not well-formed XML: nothing of it is imported.
ImportedPoints Unreadable(const QXmlStreamReader& xml);
// The file's root element is not the one its format has.
ImportedPoints WrongRoot(const QString& expected);
// A speed written in running text: "50 km/h", "hastighet: 50", "70 mph"; nothing when none.
std::optional<int> SpeedInText(const QString& text);
} // namespace XmlPoints
