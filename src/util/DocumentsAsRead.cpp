/*
 * Keeps a copy of each document's state and bytes and later compares it with a fresh read. Both
 * sides pass through HeldDocuments and entryOf(), so paths are normalized and failures classed the
 * same way.
 */
#include "util/DocumentsAsRead.h"

#include <algorithm>

namespace util {

DocumentsAsRead::Entry DocumentsAsRead::entryOf(HeldDocuments::Held&& held) {
    Entry e;
    e.path = std::move(held.path);
    if (held.bytes) {
        e.state = State::Bytes;
        e.bytes = std::move(*held.bytes);
    } else {
        // The reason of a failed read is not kept, so two different errors compare as equal.
        e.state = held.error ? State::Unreadable : State::Missing;
    }
    return e;
}

void DocumentsAsRead::remember(HeldDocuments&& held) {
    m_entries.clear();
    for (HeldDocuments::Held& h : held.release()) {
        m_entries.push_back(entryOf(std::move(h)));
    }
}

void DocumentsAsRead::remember(const std::filesystem::path& path, std::string_view bytes) {
    // Holding the bytes first normalizes the path, so the search below finds an entry remembered
    // as a/b when given a/./b.
    HeldDocuments written;
    written.hold(path, std::string(bytes));
    Entry e = entryOf(std::move(written.release().front()));
    const auto same = [&e](const Entry& other) { return other.path == e.path; };
    if (auto it = std::find_if(m_entries.begin(), m_entries.end(), same); it != m_entries.end()) {
        *it = std::move(e);
    } else {
        m_entries.push_back(std::move(e));
    }
}

std::vector<std::filesystem::path> DocumentsAsRead::changedOnDisk() const {
    std::vector<std::filesystem::path> changed;
    for (const Entry& was : m_entries) {
        HeldDocuments now;
        now.hold(was.path);
        const Entry is = entryOf(std::move(now.release().front()));
        // The state is compared first because a missing file and an empty one both have empty
        // bytes.
        if (is.state != was.state || (is.state == State::Bytes && is.bytes != was.bytes)) {
            changed.push_back(was.path);
        }
    }
    return changed;
}

} // namespace util
