#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

// One run of a command-line program as a script runs it. With stdinText the program reads that
// from a pipe (no terminal); without it standard input is closed.
struct CliRun {
    int exitCode = -1; // -1: did not finish in time
    QStringList out;   // stdout lines
    QString err;
};

CliRun RunCli(const QString& program, const QStringList& arguments, const QByteArray& stdinText = {});

// Waits for a run already started to end (after a generous bound it is killed, and the result
// says it did not finish) and collects what it wrote.
CliRun FinishCli(QProcess& cli);
