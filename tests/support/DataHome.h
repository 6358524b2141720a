#pragma once

#include <QByteArray>
#include <QtGlobal>

// Points XDG_DATA_HOME, below which the program keeps its copies of the owner's data, at another
// folder for the object's lifetime.
class DataHome {
public:
    explicit DataHome(const QByteArray& folder)
        : saved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder);
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", saved); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    QByteArray saved;
};
