/*
 * Fetches the control files pelkor.txt and logger.txt over HTTP for TVigilPelkor, keeps them as
 * cleaned line lists and answers lookups in them. Each Load method fetches once and then sets its
 * Loaded flag. A failure leaves the flag clear, so a later call tries again, and it records why in
 * ControlFileFailure. FindInPelkorTxt, PelkorTxtByte and the GetIni methods read only the stored
 * lines.
 */
#include "database/ControlFiles.h"

#include "device/VigilnavPelkor.h"
#include "net/HttpClient.h"
#include "common/Windows1252.h"
#include "common/Words.h"

#include <QRegularExpression>

namespace {

// Lines as the vendor writes them: CR LF, LF or a lone CR ends a line.
QStringList TextLines(const QByteArray& bytes)
{
    // Static, so the pattern is compiled once. CR LF is tried before a lone CR, so it counts as a
    // single line end.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = FromWindows1252(bytes).split(lineEnd);
    // A final line end leaves one empty last element, which is dropped here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Fetches a control file; false, with why in failure, when it cannot be had or holds nothing.
bool FetchControlFile(THttpClient* http, const QString& webServer, const QString& name, QStringList& lines,
                      QString& failure)
{
    failure.clear();
    // A missing client fails with an empty failure text.
    if (http == nullptr)
        return false;
    // Any std::exception from the request becomes the failure text.
    try {
        lines = TextLines(http->Get(webServer + name));
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
        return false;
    }
    // A file holding only blank or ';' lines counts as empty.
    if (TVigilPelkor::CleanStringList(lines))
        return true;
    failure = Words("ControlFiles", QT_TRANSLATE_NOOP("ControlFiles", "Servern skickade en tom fil: %1")).arg(name);
    return false;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool TVigilPelkor::CleanStringList(QStringList& sl)
{
    // Keeps trimmed lines that are neither empty nor start with ';', and returns false when none
    // are left.
    QStringList cleaned;
    for (const QString& line : std::as_const(sl)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')))
            cleaned.append(trimmed);
    }
    sl = cleaned;
    return !sl.isEmpty();
}

bool TVigilPelkor::LoadPelkorTxt()
{
    if (PelkorTxt_Loaded)
        return true;
    QStringList lines;
    if (!FetchControlFile(Http, WebServer, QStringLiteral("pelkor.txt"), lines, ControlFileFailure))
        return false;
    pelkortxt = lines;
    PelkorTxt_Loaded = true;
    return true;
}

bool TVigilPelkor::FindInPelkorTxt(const QString& ToFind, int& line, QString& Found) const
{
    // Scanning starts at line, with a negative value read as 0; passing the updated line back
    // finds the next match. ToFind must be followed by a space or tab, so "AB" does not match "ABC
    // 1". On a miss, line becomes the list size.
    for (int i = std::max(line, 0); i < pelkortxt.size(); ++i) {
        const QString& s = pelkortxt.at(i);
        if (s.isEmpty() || s.startsWith(QLatin1Char(';')) || !s.startsWith(ToFind) || s.size() <= ToFind.size())
            continue;
        const QChar next = s.at(ToFind.size());
        if (next != QLatin1Char(' ') && next != QLatin1Char('\t'))
            continue;
        Found = s.mid(ToFind.size()).trimmed();
        line = i + 1;
        return true;
    }
    Found.clear();
    line = static_cast<int>(pelkortxt.size());
    return false;
}

uint8_t TVigilPelkor::PelkorTxtByte(int& index, const QString& Text)
{
    // For Text "1F" and index 0 the result is 31 and index becomes 2. A missing or non-hex digit
    // throws EConvertError and leaves index unchanged.
    const int high = index >= 0 && index < Text.size() ? HexDigit(Text.at(index)) : -1;
    const int low = index >= 0 && index + 1 < Text.size() ? HexDigit(Text.at(index + 1)) : -1;
    if (high < 0 || low < 0)
        throw EConvertError(QStringLiteral("'%1' är inte ett giltigt hexadecimalt tal").arg(Text.mid(std::max(index, 0), 2)));
    index += 2;
    return static_cast<uint8_t>(high * 16 + low);
}

bool TVigilPelkor::LoadLoggerIni()
{
    if (LoggerIni_Loaded)
        return true;
    QStringList lines;
    if (!FetchControlFile(Http, WebServer, QStringLiteral("logger.txt"), lines, ControlFileFailure))
        return false;
    LoggerIni = lines;
    LoggerIni_Loaded = true;
    return true;
}

QString TVigilPelkor::GetIniString(const QString& Item) const
{
    // Nothing is found until LoadLoggerIni has succeeded.
    if (!LoggerIni_Loaded)
        return {};
    // Item must be followed by a space, and the value is what follows the whitespace after it:
    // "Baud 9600" gives "9600".
    const QString prefix = Item + QLatin1Char(' ');
    for (const QString& s : LoggerIni) {
        if (s.size() <= 2 || s.startsWith(QLatin1Char(';')) || !s.startsWith(prefix))
            continue;
        const QString value = s.mid(Item.size());
        const auto firstText = std::find_if(value.cbegin(), value.cend(), [](QChar c) { return !c.isSpace(); });
        return value.mid(firstText - value.cbegin());
    }
    return {};
}

int32_t TVigilPelkor::GetIniInt(const QString& Item) const
{
    const QString value = GetIniString(Item);
    // -1 stands for an absent entry, unloaded lines or a non-decimal value; a value written as -1
    // gives the same result.
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const int32_t number = value.toInt(&ok);
    return ok ? number : -1;
}
