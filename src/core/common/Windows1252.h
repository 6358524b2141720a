#pragma once

#include <QByteArray>
#include <QString>

// The vendor's text files are 8-bit Windows-1252 ("ANSI") text. Bytes that code page leaves
// undefined map to the control character of the same value, as Windows does.
QString FromWindows1252(const QByteArray& bytes);

// The reverse: characters outside the code page become "?".
QByteArray ToWindows1252(const QString& text);
