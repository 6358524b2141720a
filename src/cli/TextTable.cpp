/*
 * Lays out headers and rows as aligned plain text. Every cell first passes through PlainText.
 * Column widths are then measured over the headers and all rows, and each line is padded and
 * joined, with a dash rule under the headers.
 */
#include "TextTable.h"

#include "common/PlainText.h"

#include <algorithm>

QString TextTable(const QStringList& shownHeaders, const std::vector<QStringList>& shownRows)
{
    // A cell from outside that held a tab or line break would break the columns.
    const auto plain = [](const QStringList& cells) {
        QStringList cleaned;
        for (const QString& cell : cells)
            cleaned << PlainText(cell);
        return cleaned;
    };
    const QStringList headers = plain(shownHeaders);
    std::vector<QStringList> rows;
    for (const QStringList& row : shownRows)
        rows.push_back(plain(row));
    std::vector<qsizetype> widths(size_t(headers.size()), 0);
    const auto measure = [&](const QStringList& cells) {
        // Cells beyond the header count are ignored here and in line below, so extra cells never
        // widen the table or appear in it.
        for (qsizetype c = 0; c < cells.size() && c < headers.size(); ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], cells[c].size());
    };
    measure(headers);
    for (const QStringList& row : rows)
        measure(row);
    const auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (qsizetype c = 0; c < headers.size(); ++c)
            padded << (c < cells.size() ? cells[c] : QString()).leftJustified(widths[size_t(c)]);
        // Two blanks separate the columns. trimmed removes the padding left after the last cell.
        return padded.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    };
    QString text = line(headers);
    QStringList rule;
    for (const qsizetype width : widths)
        rule << QString(width, QLatin1Char('-'));
    text += rule.join(QStringLiteral("  ")) + QLatin1Char('\n');
    for (const QStringList& row : rows)
        text += line(row);
    return text;
}
