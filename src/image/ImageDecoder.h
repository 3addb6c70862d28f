#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace image {

enum class ImageKind { Bank, Esp32First, Esp32Second };

// The image a file of this size is: bank.bin, bank_ESP32_1.bin or bank_ESP32_2.bin.
std::optional<ImageKind> imageKindOfSize(std::size_t size);

// What an image holds, section by section, in words: every parameter-block field by name,
// every device word that is set, every stored rule and function record.
// `bytes` must have the size of one of the three images.
std::string describeImage(std::span<const std::uint8_t> bytes);

} // namespace image
