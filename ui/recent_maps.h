#pragma once

#include <QString>

#include <string>
#include <vector>

// The key-map files opened or saved last, newest first, kept in the
// program's settings file (ui/settings_file.h) so that they outlive the
// window. Each path is kept as its bytes, whatever their encoding; it is
// only ever opened as the user's own file, as File > Open Map would.
class RecentMaps {
public:
    static constexpr std::size_t Limit = 10;

    explicit RecentMaps(QString settings_path);

    // Read from the settings each time: absolute paths, newest first, no
    // two the same, at most Limit. Entries that are not such a path are
    // left out.
    std::vector<std::string> Paths() const;
    // path (made absolute) to the front; where it was already listed it
    // moves there; the oldest beyond Limit goes. False when the settings
    // file could not be written.
    bool Add(const std::string& path);
    bool Remove(const std::string& path);
    bool Clear();

private:
    bool Store(const std::vector<std::string>& paths);

    QString m_SettingsPath;
};
