#pragma once

#include "settings/EditorControls.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

// The settings files "settings show" writes and "settings set --from" reads back: lines
// "name = value" with blank lines and "#" comments between them, or the JSON document that
// "settings show --json" writes. The reader is strict: any other line refuses the whole file,
// named by its line number, before anything reaches a device.

// One setting to change, from a file or from the command line.
struct SettingAssignment {
    QString origin; // where it was written, for messages ("rad 3", "\"maxSpeed\""); empty on the command line
    QString key;    // the JSON key; empty for a "name = value" text
    QString text;   // the "name = value" text, or the JSON value written as the command line would
};

struct SettingsFileContent {
    QString family; // the family a JSON file was written for; empty when it does not say
    std::vector<SettingAssignment> assignments;
};

// The largest settings file read; one from "settings show" is a few kilobytes.
inline constexpr qsizetype LargestSettingsFile = 1024 * 1024;

// The file's settings, or why it cannot be used.
std::variant<SettingsFileContent, QString> ReadSettingsFile(const QByteArray& bytes);

// "name=value" arguments of the command line.
SettingsFileContent ArgumentAssignments(const QStringList& arguments);

// What to do with a setting the device does not let change (read-only, or not on this model): a
// file made on another device of the family skips it, the command line refuses it.
enum class Unchangeable { Refuse, Skip };

struct AppliedSettings {
    std::optional<QString> refusal; // why nothing may be saved; nothing when all went in
    QStringList skipped;            // the names a file gave that stay as they are on this device
};

// Applies the assignments in order as the owner would type them, then refuses any whose value the
// editor's rules would not save as given (a threshold under a preset colour scheme, a brightness
// under "Auto"). A value the device already held that way is not held against the file.
AppliedSettings ApplySettings(SettingsEditorBase& editor, const SettingsFileContent& content, Unchangeable policy);
