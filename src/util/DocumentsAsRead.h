#pragma once

#include "util/Document.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// What a window's documents were on disk when it read them, so that its OK can tell whether
// another program has saved one meanwhile: each document's bytes, "nothing there" or
// "unreadable". They are the bytes the window parsed (HeldDocuments), so nothing can change
// between the two; kept as they are rather than as a digest, since comparing a copy costs far less
// than hashing the documents at every opening.
class DocumentsAsRead {
public:
    // Forgets what was remembered, then remembers every document `held` holds as it holds it,
    // taking over its bytes (once the window has read them).
    void remember(HeldDocuments&& held);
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
        std::string bytes;
    };
    static Entry entryOf(HeldDocuments::Held&& held);

    std::vector<Entry> m_entries;
};

} // namespace util
