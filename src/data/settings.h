#pragma once
// The settings file UserDefault.ini (section UserDefault, UTF-8). It lives beside the program;
// where the program folder cannot be written (an installed program) it lives in the user's
// configuration folder instead.
#include <QString>
#include <optional>

// The program folder, always ending in "/".
QString AppPath();
// Overrides AppPath (tests, tools); empty restores the real folder.
void setAppPathForTests(const QString& folder);

// The settings file used when no file is named: beside the program when that folder is
// writable or already holds the file, else in the user's configuration folder.
QString defaultSettingsFile();
// The user's own settings folder, ~/.config/carrental/ (XDG_CONFIG_HOME respected), with "/".
QString userSettingsFolder();

// The key's value, trimmed of blanks. With a default: when the key is absent or empty, the
// default is written to the file and returned as it stands.
QString ReadIni(const QString& key, const std::optional<QString>& defaultValue = std::nullopt,
                const QString& file = QString());
// The key's value trimmed of blanks, or nothing when the key is absent: an office may set a
// key to an empty value on purpose.
std::optional<QString> readIniEntry(const QString& key, const QString& file = QString());
// Writes the key; creates the file and the section when missing. False when the file could not
// be written (callers that only remember a preset may ignore it).
bool WriteIni(const QString& key, const QString& value, const QString& file = QString());
