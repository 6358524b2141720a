#pragma once

#include <QString>
#include <QVariant>

// The user's own settings file (~/PelkorLoader.ini): INI sections and keys as the program has always
// written them. Every read and write opens the file afresh, so the window, a worker and the dialogs
// may use it from their own threads and always see what was last saved.
class UserSettings {
public:
    static constexpr int DefaultPersonalCams = 50;

    // An empty path means the default file in the user's home directory.
    explicit UserSettings(const QString& path = {});

    // $HOME/PelkorLoader.ini, or the account's home directory when HOME is not set.
    static QString DefaultPath();

    const QString& Path() const { return FPath; }

    // "Unit"/"PersonalCams": how many personal positions to reserve room for.
    int PersonalCams() const;
    // False when the file cannot be written.
    bool SetPersonalCams(int value);

private:
    int ReadInt(const QString& key, int fallback) const;
    bool Write(const QString& key, const QVariant& value);

    QString FPath;
};
