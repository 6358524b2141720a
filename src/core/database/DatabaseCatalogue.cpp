/*
 * Builds the database list from the control file's "DB" lines. Each line's hex pairs are read in
 * order. Lines that ask for a newer loader or another device are skipped. Each remaining line
 * gives a file name, a set of required areas and a description, which is looked up by number among
 * the "NAME_DB" lines.
 */
#include "database/DatabaseCatalogue.h"

#include "device/VigilnavPelkor.h"

namespace {

// The text up to the first blank, and what follows that blank.
QString TakeWord(QString& rest)
{
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? rest : rest.left(blank);
    // With no blank, the whole text is the word and nothing remains.
    rest = blank < 0 ? QString() : rest.mid(blank + 1);
    return word;
}

QString DescriptionByNumber(const TVigilPelkor& controlFile, uint8_t number)
{
    int line = 0;
    QString found;
    // line carries the search position from one call to the next.
    while (controlFile.FindInPelkorTxt(QStringLiteral("NAME_DB"), line, found)) {
        int index = 0;
        // The first hex pair of a "NAME_DB" line is its number; the description follows those two
        // characters.
        if (TVigilPelkor::PelkorTxtByte(index, found) == number)
            return found.mid(2).trimmed();
    }
    return {};
}

} // namespace

QString DatabaseZipFilename(const QString& Filename)
{
    const qsizetype dot = Filename.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(Filename.lastIndexOf(QLatin1Char('/')), Filename.lastIndexOf(QLatin1Char('\\')));
    // The extension is cut only when the last dot comes after the last slash or backslash.
    // "db/file.bin" becomes "db/file.zip", while "v1.2/file" becomes "v1.2/file.zip".
    const QString stem = dot > slash ? Filename.left(dot) : Filename;
    return stem + QStringLiteral(".zip");
}

std::vector<DatabaseListStruct> ListPelkorDatabases(const TVigilPelkor& controlFile, const DatabaseDeviceMatch& device)
{
    constexpr auto PelkorTxtByte = &TVigilPelkor::PelkorTxtByte;
    std::vector<DatabaseListStruct> list;
    int line = 0;
    QString value;
    while (controlFile.FindInPelkorTxt(QStringLiteral("DB"), line, value)) {
        int index = 0;
        const uint8_t minMajor = PelkorTxtByte(index, value);
        const uint8_t minMinor = PelkorTxtByte(index, value);
        const DatabaseDeviceMatch wanted{PelkorTxtByte(index, value), PelkorTxtByte(index, value),
                                         PelkorTxtByte(index, value), PelkorTxtByte(index, value),
                                         PelkorTxtByte(index, value)};
        // A line that needs a loader newer than 6.2 is skipped: 6.3 and 7.0 are skipped, while 5.9
        // and 6.2 are kept.
        if (minMajor > LoaderVersionMajor || (minMajor == LoaderVersionMajor && minMinor > LoaderVersionMinor))
            continue;
        if (wanted.config_hi != device.config_hi || wanted.config_lo != device.config_lo
            || wanted.software_config != device.software_config || wanted.Ver_Hi != device.Ver_Hi
            || wanted.Ver_Lo != device.Ver_Lo)
            continue;

        // The seven hex pairs read above take fourteen characters; the file name follows them.
        QString rest = value.mid(14).trimmed();
        DatabaseListStruct entry;
        entry.Filename = TakeWord(rest);
        int pos = 0;
        // Each hex pair before the next blank marks one required area, and PelkorTxtByte advances
        // pos past it.
        while (pos < rest.size() && rest[pos] != QLatin1Char(' '))
            entry.RequiredArea[PelkorTxtByte(pos, rest)] = true;
        rest = rest.mid(pos).trimmed();
        // A description number needs at least two hex characters; without one, the firmware text
        // below is used.
        if (rest.size() > 1) {
            int numberIndex = 0;
            entry.Description = DescriptionByNumber(controlFile, PelkorTxtByte(numberIndex, rest));
        }
        if (entry.Description.isEmpty())
            entry.Description = QStringLiteral("Databas för Pelkor med firmware %1.%2").arg(device.Ver_Hi).arg(device.Ver_Lo);
        entry.ZipFilename = DatabaseZipFilename(entry.Filename);
        list.push_back(std::move(entry));
    }
    return list;
}
