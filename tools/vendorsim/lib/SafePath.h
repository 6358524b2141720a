#pragma once

#include <QString>

#include <optional>

namespace vendorsim {

// The decoded path of a raw request target's path part, or nothing when it is malformed: not
// starting with "/", a "." or ".." segment (also when percent-encoded), an empty inner segment,
// an encoded separator or NUL, or a backslash.
std::optional<QString> DecodedRequestPath(const QByteArray& rawPath);

// A plain file name for the upload folder: no separators, no "." or "..", no control characters.
bool IsPlainFileName(const QString& name);

} // namespace vendorsim
