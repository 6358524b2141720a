#include "TextTable.h"

#include <algorithm>

QString TextTable(const QStringList& headers, const std::vector<QStringList>& rows)
{
    std::vector<qsizetype> widths(size_t(headers.size()), 0);
    const auto measure = [&](const QStringList& cells) {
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
