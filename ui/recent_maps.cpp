/*
 * Keeps a newest-first list of file paths under one key of an INI settings file. The class itself
 * holds only the settings file's path: Paths decodes and filters the stored entries on each call,
 * while Add and Remove change that list and pass it whole to Store. An entry that Paths leaves out
 * is therefore gone from the file after the next such change.
 */
#include "ui/recent_maps.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* RecentKey = "File/RecentMaps";
// A settings file edited by hand may hold anything: no more is looked at.
constexpr qsizetype MostEntriesRead = 100;

// The bytes of a path as settings text: exact for any file name, readable
// for the usual ones.
QString Encoded(const std::string& path) {
    // '%' is not among the characters kept, so "/a%b" is stored as "/a%25b" and Decoded gets the
    // same bytes back.
    return QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/ ._-~+,()"));
}

std::string Decoded(const QString& text) { return QByteArray::fromPercentEncoding(text.toLatin1()).toStdString(); }

bool Usable(const std::string& path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos && path.size() <= 4096;
}

// One spelling per file: absolute, without "." or ".." steps.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Works on the text alone, so symbolic links stay: "/a/./b/../c" becomes "/a/c".
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

RecentMaps::RecentMaps(QString settings_path) : m_SettingsPath(std::move(settings_path)) {}

std::vector<std::string> RecentMaps::Paths() const {
    const QSettings settings(m_SettingsPath, QSettings::IniFormat);
    const QStringList kept = settings.value(QString::fromLatin1(RecentKey)).toStringList();
    std::vector<std::string> paths;
    // Skipped entries count towards MostEntriesRead but not towards Limit, so good paths behind
    // bad ones are still found.
    for (qsizetype i = 0; i < std::min(kept.size(), MostEntriesRead) && paths.size() < Limit; ++i) {
        const std::string path = Decoded(kept[i]);
        if (!Usable(path) || std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
        paths.push_back(path);
    }
    return paths;
}

bool RecentMaps::Add(const std::string& path) {
    const std::string added = Absolute(path);
    if (!Usable(added)) return true;  // nothing a menu could offer
    std::vector<std::string> paths = Paths();
    // Erased before it is inserted, so a listed path moves instead of appearing twice.
    std::erase(paths, added);
    paths.insert(paths.begin(), added);
    if (paths.size() > Limit) paths.resize(Limit);
    return Store(paths);
}

bool RecentMaps::Remove(const std::string& path) {
    std::vector<std::string> paths = Paths();
    // Compared as given, without Add's Absolute: the path must be spelled as Paths returns it.
    std::erase(paths, path);
    return Store(paths);
}

bool RecentMaps::Clear() { return Store({}); }

bool RecentMaps::Store(const std::vector<std::string>& paths) {
    QSettings settings(m_SettingsPath, QSettings::IniFormat);
    QStringList kept;
    for (const std::string& path : paths) kept << Encoded(path);
    if (kept.isEmpty()) {
        settings.remove(QString::fromLatin1(RecentKey));
    } else {
        settings.setValue(QString::fromLatin1(RecentKey), kept);
    }
    // setValue and remove change only memory; sync writes now, so that status can tell of a
    // failure.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
