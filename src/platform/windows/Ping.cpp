// The Windows form of platform/Ping.h: the system's echo service, asked without waiting
// (IcmpSendEcho2 with an event), so that wait() returns when the caller asks.
#include "platform/Ping.h"

#include "platform/windows/SystemText.h"

#include <algorithm>
#include <cstring>
#include <random>

// In this order: the echo service's headers need the socket headers before them.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <icmpapi.h>

namespace platform {

IcmpEcho::IcmpEcho(std::chrono::milliseconds replyTimeout, std::size_t payloadBytes)
    : m_replyTimeout(replyTimeout), m_payloadBytes(payloadBytes) {
    std::random_device rd;
    m_id = static_cast<std::uint16_t>(rd());
    m_sequence = static_cast<std::uint16_t>(rd());
}

IcmpEcho::~IcmpEcho() {
    if (m_service != nullptr) {
        // A request still out is cancelled by closing the service before its event goes.
        ::IcmpCloseHandle(m_service);
    }
    if (m_event != nullptr) {
        ::CloseHandle(m_event);
    }
}

bool IcmpEcho::openSocket(EchoOutcome& outcome) {
    if (m_service != nullptr) {
        return true;
    }
    m_service = ::IcmpCreateFile();
    if (m_service == INVALID_HANDLE_VALUE) {
        m_service = nullptr;
        m_error = windows::lastErrorText();
        outcome = EchoOutcome::Failed;
        return false;
    }
    m_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_event == nullptr) {
        m_error = windows::lastErrorText();
        outcome = EchoOutcome::Failed;
        return false;
    }
    m_kind = EchoSocket::Datagram;
    return true;
}

bool IcmpEcho::isOurReply(const unsigned char*, std::size_t) const {
    return true; // the service matches replies to requests itself
}

EchoOutcome IcmpEcho::send(const Ipv4Address& address) {
    m_replyBytes = 0;
    m_error.clear();
    EchoOutcome outcome = EchoOutcome::Failed;
    if (!openSocket(outcome)) {
        m_state = outcome;
        return outcome;
    }
    if (m_state == EchoOutcome::Pending) {
        // The request still out is forgotten: a fresh service drops it.
        ::IcmpCloseHandle(m_service);
        m_service = ::IcmpCreateFile();
        if (m_service == INVALID_HANDLE_VALUE) {
            m_service = nullptr;
            m_error = windows::lastErrorText();
            m_state = EchoOutcome::Failed;
            return m_state;
        }
    }
    ::ResetEvent(m_event);
    m_address = address;
    ++m_sequence;
    m_payload.resize(m_payloadBytes);
    for (std::size_t i = 0; i < m_payload.size(); ++i) {
        m_payload[i] = static_cast<unsigned char>(m_sequence + i);
    }
    m_receive.assign(sizeof(ICMP_ECHO_REPLY) + m_payloadBytes + 8 + 64, 0);
    IPAddr to = 0;
    std::memcpy(&to, address.data(), 4); // network order, as the service takes it
    const DWORD r = ::IcmpSendEcho2(m_service, m_event, nullptr, nullptr, to, m_payload.data(),
                                    static_cast<WORD>(m_payload.size()), nullptr, m_receive.data(),
                                    static_cast<DWORD>(m_receive.size()),
                                    static_cast<DWORD>(m_replyTimeout.count()));
    if (r == 0 && ::GetLastError() != ERROR_IO_PENDING) {
        const DWORD error = ::GetLastError();
        m_error = windows::systemText(error);
        m_state = error == ERROR_NETWORK_UNREACHABLE || error == ERROR_HOST_UNREACHABLE
                      ? EchoOutcome::Unreachable
                      : EchoOutcome::Failed;
        return m_state;
    }
    m_deadline = std::chrono::steady_clock::now() + m_replyTimeout;
    m_state = EchoOutcome::Pending;
    return m_state;
}

EchoOutcome IcmpEcho::wait(std::chrono::milliseconds wait) {
    if (m_state != EchoOutcome::Pending) {
        return m_state;
    }
    // The service ends the request itself once the reply time-out has passed; a little more is
    // waited for its answer to arrive.
    const auto now = std::chrono::steady_clock::now();
    const auto until = std::min(now + wait, m_deadline + std::chrono::milliseconds(1000));
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    const DWORD r = ::WaitForSingleObject(m_event, ms > 0 ? static_cast<DWORD>(ms) : 0);
    if (r != WAIT_OBJECT_0) {
        if (std::chrono::steady_clock::now() >= m_deadline + std::chrono::milliseconds(1000)) {
            m_state = EchoOutcome::NoReply;
        }
        return m_state;
    }
    const DWORD replies =
        ::IcmpParseReplies(m_receive.data(), static_cast<DWORD>(m_receive.size()));
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(m_receive.data());
    IPAddr from = 0;
    std::memcpy(&from, m_address.data(), 4);
    if (replies > 0 && reply->Status == IP_SUCCESS && reply->Address == from &&
        reply->DataSize == m_payload.size() &&
        std::memcmp(reply->Data, m_payload.data(), m_payload.size()) == 0) {
        m_replyBytes = 8 + static_cast<std::size_t>(reply->DataSize);
        m_state = EchoOutcome::Reply;
    } else {
        m_state = EchoOutcome::NoReply;
    }
    return m_state;
}

EchoOutcome IcmpEcho::ping(const Ipv4Address& address) {
    if (send(address) != EchoOutcome::Pending) {
        return m_state;
    }
    while (wait(m_replyTimeout) == EchoOutcome::Pending) {
    }
    return m_state;
}

} // namespace platform
