#include "common/PlainText.h"

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString PlainText(const QString& text, LineBreaks lineBreaks)
{
    const bool keep = lineBreaks == LineBreaks::Keep;
    // Line ends of other systems become line feeds before they are judged.
    QString plain = keep ? QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n') : text;
    for (QChar& c : plain) {
        const char16_t u = c.unicode();
        if (IsControl(u) && !(keep && (u == u'\n' || u == u'\t')))
            c = QChar(u' ');
    }
    return plain;
}
