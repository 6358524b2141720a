#pragma once

#include "records/DatabaseList.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// The user's own settings file ($XDG_CONFIG_HOME/pelkorloader/PelkorLoader.ini): INI sections and
// keys as the program has always written them, readable by the user only (it names the device).
// Every read and write opens the file afresh, so the window, a worker and the dialogs may use it
// from their own threads and always see what was last saved.
class UserSettings {
public:
    static constexpr int DefaultPersonalCams = 50;
    static constexpr int MaxPersonalCams = MaxReservedPersonalCams;

    // value brought into 0..MaxPersonalCams.
    static int ClampPersonalCams(int value);

    // An empty path means the default file, moved there first from where earlier versions kept it
    // (MoveLegacyFile).
    explicit UserSettings(const QString& path = {});

    // $XDG_CONFIG_HOME/pelkorloader/PelkorLoader.ini.
    static QString DefaultPath();
    // ~/PelkorLoader.ini, where earlier versions kept the file.
    static QString LegacyPath();
    // Once: the settings of LegacyPath() go to DefaultPath() (when nothing is there yet), and the
    // old file is left holding one comment line that says where they went. False when there was
    // nothing to move or it could not be moved (the old file then stays as it was).
    static bool MoveLegacyFile();

    const QString& Path() const { return FPath; }

    // "Unit"/"PersonalCams": how many personal positions to reserve room for, 0..MaxPersonalCams
    // whatever the file holds.
    int PersonalCams() const;
    // Stores the value brought into range. False when the file cannot be written.
    bool SetPersonalCams(int value);

    // "WindowPos"/"Top", "Left", "Height": where the main window was when it was last closed; each
    // value missing or unreadable is nothing, and the window keeps its current one.
    struct WindowPos {
        std::optional<int> Top;
        std::optional<int> Left;
        std::optional<int> Height;
    };
    WindowPos WindowPosition() const;
    bool SetWindowPosition(int top, int left, int height);

    // "Unit"/"ID": the identifier of the device identified last, empty when none ever was.
    QString UnitId() const;
    bool SetUnitId(const QString& id);

    // "Installation"/serial as 16 hex digits: the date stamped into the device by a database
    // installation this program began there and has not seen finish. The device holds that stamp
    // from before the first write, so a cut installation would otherwise pass for a finished one.
    bool BeginInstallation(uint64_t serial, const QDate& stamp);
    bool FinishInstallation(uint64_t serial);
    std::optional<QDate> UnfinishedInstallation(uint64_t serial) const;

    // "Message"/name: whether the server notice of that name is still shown (absent: yes).
    bool ShowNotice(const QString& name) const;
    bool DismissNotice(const QString& name);

private:
    std::optional<int> ReadOptionalInt(const QString& key) const;
    int ReadInt(const QString& key, int fallback) const;
    bool Write(const QString& key, const QVariant& value);

    QString FPath;
};
