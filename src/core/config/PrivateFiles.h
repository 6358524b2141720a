#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Files that hold the owner's positions, drive log or settings images are readable by the owner
// only, and the program's own copies live in folders only the owner can enter.
namespace PrivateFiles {

// Creates `path` when missing and makes it owner-only (0700). False with a Swedish reason when
// it cannot, or when it is a link or belongs to someone else.
bool MakeOwnerOnlyFolder(const QString& path, QString& error);

// A folder of this process under the temporary folder ($TMP, else $TMPDIR, else $TEMP, else
// /tmp) with an unguessable name, owner-only, made on first use and removed, with what it holds,
// when the program ends. Empty with error set when it cannot be made.
QString TempFolder(QString& error);

// Replaces `path` with data, owner-only (0600) from its creation, all or nothing.
bool Write(const QString& path, const QByteArray& data, QString& error);

// Opens file for writing with `mode` (Truncate, Append, Text ...), owner-only: a new file is
// created 0600 and an existing one made so. False with a Swedish reason when it cannot.
bool OpenOwnerOnly(QFile& file, QIODevice::OpenMode mode, QString& error);

// Writes data to a new file named `name` in `folder` (made owner-only first); when that name is
// taken, "-2", "-3" ... go before the suffix. A link found at a name is never followed. Returns
// the path written, or empty with error set.
QString WriteNew(const QString& folder, const QString& name, const QByteArray& data, QString& error);

} // namespace PrivateFiles
