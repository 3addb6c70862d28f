#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The fields of the images in the words `decode` shows them in; `diff` compares the same words.
namespace image {

using ImageBytes = std::span<const std::uint8_t>;

struct Field {
    std::string label; // empty: the value speaks for itself ("sensor", "Toggle (20)")
    std::string value;
    std::size_t offset = 0; // within its section or record
    std::size_t width = 0;
    bool checksum = false; // its value follows from the other bytes
};

// The parameter block's fields, in decode's order.
std::vector<Field> parameterFields(ImageBytes block);

// One rule record, function record or device word.
std::vector<Field> ruleFields(ImageBytes record);
std::vector<Field> functionFields(ImageBytes record);
std::vector<Field> deviceFields(std::uint16_t word);

// "channel 5, instance 0, ...": the fields joined as decode prints a record.
std::string joinFields(const std::vector<Field>& fields);

// How many rule records a table shows: up to the last one that is not zero, or `count` (the
// parameter block's enabled rule count) when that is more and within the table.
std::size_t rulesShown(ImageBytes table, std::optional<std::uint32_t> count);
// The last function record that is not zero; 0 when none is.
std::size_t functionsShown(ImageBytes table);

// "DALI Channel 7", "DALI Group 1", "DALI Broadcast", "no channel".
std::string channelName(unsigned index);

// Texts shared with the decoder.
std::string hexText(std::uint32_t v, int digits);
bool allZero(ImageBytes bytes);

} // namespace image
