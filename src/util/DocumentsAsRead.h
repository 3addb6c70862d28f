#pragma once

#include "util/Document.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace util {

// What a window's documents were on disk when it read them, so that its OK can tell whether
// another program has saved one meanwhile: each document's digest, "nothing there" or
// "unreadable". The digest is taken from the bytes the window parsed (HeldDocuments), so nothing
// can change between the two.
class DocumentsAsRead {
public:
    // Forgets what was remembered, then remembers every document `held` holds as it holds it.
    void remember(const HeldDocuments& held);
    // Remembers `bytes` as the document at `path` (what the window has just written there).
    void remember(const std::filesystem::path& path, std::string_view bytes);

    // The documents whose file is no longer what was remembered: changed, created or removed.
    // Each is read again as the readers read it (a regular file, bounded); one that was and still
    // is unreadable counts as unchanged.
    std::vector<std::filesystem::path> changedOnDisk() const;

private:
    enum class State { Missing, Unreadable, Bytes };
    struct Entry {
        std::filesystem::path path;
        State state = State::Missing;
        std::array<std::uint8_t, 32> digest{};
    };
    static Entry entryOf(const HeldDocuments::Held& held);

    std::vector<Entry> m_entries;
};

} // namespace util
