#pragma once

#include <QByteArray>
#include <QDateTime>

#include <cstdint>

// The Vigilnav database as the vendor delivers it: 330-byte position records.
struct VigilnavDemoSpec {
    uint32_t Seed = 2025;
    uint32_t Positions = 3000;     // active positions across the thirteen countries
    uint32_t Inactive = 40;        // withdrawn positions (active flag clear)
    uint32_t NotPositions = 3;     // records with latitude 512, which hold no position
    QDateTime Modified = QDateTime(QDate(2025, 4, 15), QTime(13, 33, 42));
};

QByteArray GenerateVigilnavRecords(const VigilnavDemoSpec& spec);
