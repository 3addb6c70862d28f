#pragma once

#include <string>
#include <vector>

namespace lang {

class StringTable;

// What a check refuses with: entry `index` of the string table and the values of its %d, in
// order. Every check returns one (std::optional: nothing when it passes).
struct Message {
    int index = 0;
    std::vector<int> args;
    friend bool operator==(const Message&, const Message&) = default;
};

// The message's text from the table with its %d filled in.
std::string messageText(const StringTable& table, const Message& message);

} // namespace lang
