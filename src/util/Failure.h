#pragma once

#include <string>
#include <utility>
#include <variant>

namespace util {

// Why something failed that is not the reading or writing of a file (that is util::FileError):
// a refusal of what the user asked for, a system call, a module, a peer. `reason` is the whole
// text as it is shown, or the system's words where the caller says what failed around them.
// Returned as std::optional<Failure>, nothing meaning success, or inside Expected<T> when a
// value comes back on success.
struct Failure {
    std::string reason;
    friend bool operator==(const Failure&, const Failure&) = default;
};

// A value, or the failure that left none.
template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& operator*() & { return std::get<0>(m_state); }
    const T& operator*() const& { return std::get<0>(m_state); }
    T&& operator*() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &std::get<0>(m_state); }
    const T* operator->() const { return &std::get<0>(m_state); }

    // The failure; only when !ok().
    const Failure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

} // namespace util
