#include "util/DocumentsAsRead.h"

#include "util/Sha256.h"

#include <algorithm>

namespace util {

DocumentsAsRead::Entry DocumentsAsRead::entryOf(const HeldDocuments::Held& held) {
    Entry e;
    e.path = held.path;
    if (held.bytes) {
        e.state = State::Bytes;
        e.digest = sha256(*held.bytes);
    } else {
        e.state = held.error ? State::Unreadable : State::Missing;
    }
    return e;
}

void DocumentsAsRead::remember(const HeldDocuments& held) {
    m_entries.clear();
    for (const HeldDocuments::Held& h : held.all()) {
        m_entries.push_back(entryOf(h));
    }
}

void DocumentsAsRead::remember(const std::filesystem::path& path, std::string_view bytes) {
    HeldDocuments written;
    written.hold(path, std::string(bytes));
    Entry e = entryOf(written.all().front());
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
        const Entry is = entryOf(now.all().front());
        if (is.state != was.state || (is.state == State::Bytes && is.digest != was.digest)) {
            changed.push_back(was.path);
        }
    }
    return changed;
}

} // namespace util
