#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// TFTP packets (RFC 1350) with the option extension (RFC 2347). Every field is big-endian;
// strings end with a zero byte. The layout is described in docs/update-protocol.md.
namespace tftp {

enum class Opcode : std::uint16_t { Rrq = 1, Wrq = 2, Data = 3, Ack = 4, Error = 5, Oack = 6 };

// Error codes of RFC 1350 and RFC 2347.
enum ErrorCode : std::uint16_t {
    kErrorUndefined = 0,
    kErrorNotFound = 1,
    kErrorAccess = 2,
    kErrorDiskFull = 3,
    kErrorIllegal = 4,
    kErrorUnknownTid = 5,
    kErrorExists = 6,
    kErrorNoUser = 7,
    kErrorOptions = 8,
};

using Bytes = std::vector<unsigned char>;
using OptionList = std::vector<std::pair<std::string, std::string>>;

// RRQ or WRQ: opcode, file name, "octet", then each option's name and value.
Bytes makeRequest(Opcode op, const std::string& name, const OptionList& options);
Bytes makeAck(std::uint16_t block);
Bytes makeError(std::uint16_t code, const std::string& text);
// The DATA header alone (4 bytes), so that the payload can be sent from where it lies.
void putDataHeader(unsigned char* out, std::uint16_t block);

// A received packet, checked for shape. Anything that does not parse is nullopt.
struct Packet {
    Opcode op{};
    std::uint16_t block = 0;             // DATA, ACK
    std::span<const unsigned char> data; // DATA payload (points into the received buffer)
    std::uint16_t errorCode = 0;         // ERROR
    std::string errorText;               // ERROR
    OptionList options;                  // OACK (names in lower case)
};
std::optional<Packet> parse(std::span<const unsigned char> packet);

} // namespace tftp
