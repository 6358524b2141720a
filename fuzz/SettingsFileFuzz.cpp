// A settings file for "settings set --from", text or JSON, read and applied to the editors of
// both families as a file and as the command line would, then shown again.

#include "settings/FactorySettings.h"
#include "settings/PelkorSettingsEditor.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsJson.h"
#include "settings/VigilnavSettingsEditor.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <variant>

namespace {

// Takes one editor through the command-line path: it applies the file's assignments under the
// given policy, asks whether the editor would refuse to save, and renders the editor as text lines
// and as JSON. Every result is discarded, since only a crash matters here.
void ApplyAndShow(SettingsEditorBase& editor, const SettingsFileContent& content, Unchangeable policy)
{
    (void)ApplySettings(editor, content, policy);
    (void)editor.SaveRefusal();
    (void)SettingsLines(editor);
    (void)SettingsJson(editor);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input that ReadSettingsFile turns into anything but SettingsFileContent ends the run at
    // once, so only parsed content reaches the editors.
    const auto read = ReadSettingsFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const auto* content = std::get_if<SettingsFileContent>(&read);
    if (!content)
        return 0;
    EEPROM_data image;
    // Zeroing first leaves no indeterminate bytes in any field that ApplyFactorySettings does not
    // write.
    std::memset(&image, 0, sizeof image);
    ApplyFactorySettings(image, {true, true, true, true, true, true}, false, QDateTime(QDate(2025, 3, 14), QTime(9, 0)),
                         1234);
    // Each policy gets fresh editors loaded from the same image and record, so edits made under
    // one policy cannot carry into the other.
    for (const Unchangeable policy : {Unchangeable::Skip, Unchangeable::Refuse}) {
        PelkorSettingsEditor pelkor;
        pelkor.UpdateFormWithSettings(image, true, true, false, 1000, 4800, QStringLiteral("AXN_1.10 0003 "));
        ApplyAndShow(pelkor, *content, policy);
        // The save goes into a copy, so the next pass starts again from the untouched factory
        // image.
        EEPROM_data saved = image;
        pelkor.UpdatePelkorEEWithSettings(saved);

        CFG record;
        std::memset(&record, 0, sizeof record);
        record.Brightness = 129;
        VigilnavSettingsEditor vigilnav;
        vigilnav.Load(record, 3, true);
        ApplyAndShow(vigilnav, *content, policy);
        vigilnav.Save(record);
    }
    return 0;
}
