#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace image {

// An image being assembled: section writers append at the current length and return the new one.
using ImageBuffer = std::vector<std::uint8_t>;

// Little-endian stores and loads; every multi-byte field of the images is little-endian.
inline void put16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

inline std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return v;
}

// Room for `size` bytes at `length`: the buffer grows when it is shorter.
inline std::span<std::uint8_t> appendRoom(ImageBuffer& buffer, std::size_t length,
                                          std::size_t size) {
    if (buffer.size() < length + size) {
        buffer.resize(length + size);
    }
    return std::span<std::uint8_t>(buffer).subspan(length, size);
}

} // namespace image
