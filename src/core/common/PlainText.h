#pragma once

#include <QString>

// Text from outside (the vendor's server, a device) on its way to a terminal, the clipboard or a
// table: every control character (C0, DEL, C1) becomes a space, so a tab or line break cannot
// split a row and an escape sequence cannot reach the terminal. Free text such as a notice may
// keep its line breaks and tabs.
enum class LineBreaks { Remove, Keep };
QString PlainText(const QString& text, LineBreaks lineBreaks = LineBreaks::Remove);
