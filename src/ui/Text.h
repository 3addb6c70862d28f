#pragma once

#include "app/AppState.h"

#include <QString>
#include <filesystem>

namespace ui {

// Entry n of the string table as Qt text.
inline QString tr(const app::AppState& state, int index) {
    return QString::fromStdString(state.str(index));
}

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
