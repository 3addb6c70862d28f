/*
 * Turns TFTP packets into bytes and back. The builders append big-endian numbers and
 * zero-terminated strings to a fresh buffer, while putDataHeader fills memory the caller owns. In
 * the other direction, parse checks the length, picks the layout by opcode and returns nullopt for
 * what does not fit. Nothing is kept between calls.
 */
#include "tftp/TftpPacket.h"

namespace tftp {

namespace {

void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v & 0xFF));
}

// A zero byte inside `s` would end the string early for the receiver and shift the fields after
// it.
void putString(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// Does not check the length: the caller makes sure that `at + 1` lies within `p`.
std::uint16_t get16(std::span<const unsigned char> p, std::size_t at) {
    return static_cast<std::uint16_t>((p[at] << 8) | p[at + 1]);
}

// Reads a zero-terminated string from `at`; false when there is no terminator.
bool getString(std::span<const unsigned char> p, std::size_t& at, std::string& out) {
    // `at` moves past the terminator only on success, so calls can follow one another; on failure
    // `at` and `out` stay unchanged.
    for (std::size_t i = at; i < p.size(); ++i) {
        if (p[i] == 0) {
            out.assign(reinterpret_cast<const char*>(p.data()) + at, i - at);
            at = i + 1;
            return true;
        }
    }
    return false;
}

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

} // namespace

Bytes makeRequest(Opcode op, const std::string& name, const OptionList& options) {
    Bytes out;
    put16(out, static_cast<std::uint16_t>(op));
    putString(out, name);
    putString(out, "octet");
    for (const auto& [key, value] : options) {
        putString(out, key);
        putString(out, value);
    }
    return out;
}

Bytes makeAck(std::uint16_t block) {
    Bytes out;
    put16(out, static_cast<std::uint16_t>(Opcode::Ack));
    put16(out, block);
    return out;
}

Bytes makeError(std::uint16_t code, const std::string& text) {
    Bytes out;
    put16(out, static_cast<std::uint16_t>(Opcode::Error));
    put16(out, code);
    putString(out, text);
    return out;
}

// `out` must have room for four bytes. Block 258 is written as 1, 2.
void putDataHeader(unsigned char* out, std::uint16_t block) {
    out[0] = 0;
    out[1] = static_cast<unsigned char>(Opcode::Data);
    out[2] = static_cast<unsigned char>(block >> 8);
    out[3] = static_cast<unsigned char>(block & 0xFF);
}

std::optional<Packet> parse(std::span<const unsigned char> p) {
    if (p.size() < 2) {
        return std::nullopt;
    }
    Packet packet;
    const std::uint16_t op = get16(p, 0);
    // Only an OACK may be shorter than four bytes: some servers send one without options
    // when they take none, instead of ACK 0.
    if (p.size() < 4 && op != static_cast<std::uint16_t>(Opcode::Oack)) {
        return std::nullopt;
    }
    switch (op) {
    case static_cast<std::uint16_t>(Opcode::Data):
        packet.op = Opcode::Data;
        packet.block = get16(p, 2);
        // A packet of exactly four bytes gives an empty payload, which is valid: it ends a file
        // whose size is a multiple of the block size.
        packet.data = p.subspan(4);
        return packet;
    case static_cast<std::uint16_t>(Opcode::Ack):
        if (p.size() != 4) {
            return std::nullopt;
        }
        packet.op = Opcode::Ack;
        packet.block = get16(p, 2);
        return packet;
    case static_cast<std::uint16_t>(Opcode::Error): {
        packet.op = Opcode::Error;
        packet.errorCode = get16(p, 2);
        std::size_t at = 4;
        if (!getString(p, at, packet.errorText)) {
            // A text without its terminator is still the server's text.
            packet.errorText.assign(reinterpret_cast<const char*>(p.data()) + 4, p.size() - 4);
        }
        return packet;
    }
    case static_cast<std::uint16_t>(Opcode::Oack): {
        packet.op = Opcode::Oack;
        std::size_t at = 2;
        // Each round takes a name and its value: "blksize", "1428" moves `at` from 2 to 10, then
        // to 15. A name without a value rejects the whole packet; an OACK of two bytes skips the
        // loop and yields no options.
        while (at < p.size()) {
            std::string key;
            std::string value;
            if (!getString(p, at, key) || !getString(p, at, value)) {
                return std::nullopt;
            }
            // Option names compare without regard to case (RFC 2347), and applyOack looks for
            // lower-case ones; the value stays as sent.
            packet.options.emplace_back(lower(key), value);
        }
        return packet;
    }
    default:
        return std::nullopt;
    }
}

} // namespace tftp
