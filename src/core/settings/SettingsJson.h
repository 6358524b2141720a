#pragma once

#include "settings/EditorControls.h"

#include <QJsonObject>

// The settings as "settings show --json" writes them: {"family": ..., "settings": {key: entry}},
// one entry per control present on this device with its Swedish "name" and "page", its "type"
// ("check", "number" or "choice"), its "value" (true/false, a number, the chosen item's text or
// null when none is chosen) and "readOnly"; a number also has "min", "max" and "decimals", a
// choice its "choices". "settings set --from" reads the same document back.
QJsonObject SettingsJson(const SettingsEditorBase& editor);
