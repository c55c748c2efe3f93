#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QString>

// The program's settings (the zoom, the recent maps), one file read and
// written through QSettings in its INI format:
// $XDG_CONFIG_HOME/quillo/quillo.conf.
inline QString SettingsFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("quillo/quillo.conf"));
}
