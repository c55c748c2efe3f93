#pragma once

#include <QString>

#include <string_view>

// The program keeps its texts as UTF-8 in std::string_view; Qt wants QString.
inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
