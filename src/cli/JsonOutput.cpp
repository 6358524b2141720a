/*
 * Removes every "--json" from a command's arguments and writes a document to stdout as indented
 * JSON, then flushes it.
 */
#include "JsonOutput.h"

#include <QJsonDocument>

#include <cstdio>

bool TakeJsonOption(QStringList& args)
{
    return args.removeAll(JsonOption) > 0;
}

void PrintJson(const QJsonObject& document)
{
    std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), stdout);
    std::fflush(stdout);
}
