#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A table for the terminal: a header line, a rule, then one line per row, every column padded to
// its widest cell and two blanks between columns.
QString TextTable(const QStringList& headers, const std::vector<QStringList>& rows);
