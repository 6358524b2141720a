#pragma once

#include <QJsonObject>
#include <QStringList>

// "--json": a command writes one JSON document on stdout and its log lines on stderr, so a script
// reads the one and a person the other.

inline const QString JsonOption = QStringLiteral("--json");

// Takes "--json" out of a command's arguments; true when it was there.
bool TakeJsonOption(QStringList& args);

// Writes the document on stdout.
void PrintJson(const QJsonObject& document);
