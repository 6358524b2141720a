#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// The most members an archive from the vendor may hold: a database image, a record file or the
// camera file, each alone in its archive. Far more is no archive of the vendor's.
inline constexpr int MaxArchiveMembers = 1000;

// Why an archive's layout is refused before the zip library reads it, or empty when it is not:
// exactly one end-of-directory record, whose comment reaches exactly to the end of the data; a
// central directory inside the archive, before that record, with room for the members it counts
// and no more members than MaxArchiveMembers. Such crafted archives would otherwise make the
// library read the directory once for every false end record. Gives up, with a refusal, as soon
// as cancel is set.
QString ZipLayoutRefusal(const QByteArray& data, const std::atomic<bool>* cancel = nullptr);
