#pragma once

#include <QString>

// The user's own folders the program keeps files in.

// $HOME, or the account's home folder when HOME is unset.
QString HomeFolder();
// $XDG_CONFIG_HOME/pelkorloader (~/.config/pelkorloader when unset or not absolute): the user's
// settings file.
QString ProgramConfigFolder();
// $XDG_DATA_HOME/pelkorloader (~/.local/share/pelkorloader when unset or not absolute): copies of
// the owner's positions and device memory.
QString ProgramDataFolder();
// The most recently written file in folder whose name matches pattern (a wildcard pattern such
// as "copy-*.txt"); empty when there is none.
QString NewestFileIn(const QString& folder, const QString& pattern);
