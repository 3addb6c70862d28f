/*
 * Gives each read or write a Transfer of its own, built from the client's settings, callbacks and
 * cancel flag, so no block counters, socket or measured time-out carry over from one call to the
 * next.
 */
#include "tftp/TftpClient.h"

#include "tftp/Transfer.h"

namespace tftp {

Result Client::write(const std::string& host, std::uint16_t port, const std::string& remoteName,
                     std::span<const unsigned char> data) {
    Transfer t(m_settings, m_progress, m_log, m_cancel);
    return t.write(host, port, remoteName, data);
}

Result Client::read(const std::string& host, std::uint16_t port, const std::string& remoteName,
                    Bytes& out, std::uint64_t maxBytes) {
    Transfer t(m_settings, m_progress, m_log, m_cancel);
    return t.read(host, port, remoteName, out, maxBytes);
}

const char* outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::NoAnswer:
        return "no answer";
    case Outcome::ServerError:
        return "refused by the server";
    case Outcome::TimedOut:
        return "timed out";
    case Outcome::Cancelled:
        return "cancelled";
    case Outcome::Failed:
        return "failed";
    }
    // Reached only by a value outside the enumeration, since the switch returns for each named
    // outcome.
    return "failed";
}

} // namespace tftp
