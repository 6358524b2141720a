#pragma once

#include <QString>
#include <QStringList>

#include <array>

// Cameras counted by country for the summary after an installation. Countries without cameras
// are not listed; codes outside the named nine, and positions in no country, count as others.
class CountryTally {
public:
    void Add(const QString& countryCode);
    // "Fartkameror", then one line per country with cameras: "Svenska 1234", ...
    QStringList Lines() const;

private:
    std::array<int, 10> FCounts{};
};
