#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The tables one subsystem keeps in the local store, as the ordered steps that build them from
// nothing: the subsystem is at version n once its first n steps have run. A step is never
// changed once released; a change of the tables is a new step at the end.
struct StoreSchema {
    QString Name;                       // the subsystem, unique in the store ("drivelog")
    std::vector<QStringList> Migrations; // each step's statements, run together in one transaction

    int NewestVersion() const { return static_cast<int>(Migrations.size()); }
};
