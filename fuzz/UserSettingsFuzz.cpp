// The user's own settings file (~/PelkorLoader.ini), which anyone may have edited: whatever it
// holds, every value reads within its range, and what the program then saves reads back as saved
// without disturbing the other values.

#include "FuzzFile.h"

#include "app/UserSettings.h"
#include "app/WindowPlacement.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = InputAsFile(QStringLiteral("PelkorLoader.ini"), data, size);
    if (path.isEmpty())
        return 0;
    UserSettings settings(path);
    const int reserve = settings.PersonalCams();
    if (reserve < 0 || reserve > UserSettings::MaxPersonalCams)
        std::abort();
    const QRect work(0, 25, 1280, 975);
    const QRect placed = FitIntoWorkArea(SavedWindowRect(settings.WindowPosition(), QRect(363, 260, 554, 480), 480), work);
    if (!work.contains(placed))
        std::abort();
    const QString unit = settings.UnitId();
    (void)settings.ShowNotice(QStringLiteral("info.txt"));

    if (settings.DismissNotice(QStringLiteral("nyheter.htm"))
        && (settings.ShowNotice(QStringLiteral("nyheter.htm")) || settings.PersonalCams() != reserve || settings.UnitId() != unit))
        std::abort();
    if (settings.SetWindowPosition(10, 20, 600)) {
        const UserSettings::WindowPos saved = settings.WindowPosition();
        if (saved.Top != 10 || saved.Left != 20 || saved.Height != 600 || settings.PersonalCams() != reserve)
            std::abort();
    }
    if (settings.SetPersonalCams(reserve + 1) && settings.PersonalCams() != UserSettings::ClampPersonalCams(reserve + 1))
        std::abort();
    return 0;
}
