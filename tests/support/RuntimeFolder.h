#pragma once

#include "support/ScopedVariable.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace testing_support {

// A runtime folder of the test's own, the user's alone, that XDG_RUNTIME_DIR names while this
// lives: the locks taken meanwhile, by this process or those it starts, are no other test's.
class RuntimeFolder {
public:
    RuntimeFolder() : m_variable("XDG_RUNTIME_DIR", ownFolder(m_folder)) {}

    const std::filesystem::path& path() const { return m_folder.path(); }
    std::filesystem::path operator/(const std::string& name) const { return m_folder / name; }

private:
    static std::string ownFolder(const TempDir& folder) {
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
        return folder.path().string();
    }

    TempDir m_folder;
    ScopedVariable m_variable;
};

} // namespace testing_support
