/*
 * Converts between UTF-8 std::string and QString both ways, and turns a path into a QString for
 * display.
 */
#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace ui {

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s) {
    return s.toStdString();
}
inline QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace ui
