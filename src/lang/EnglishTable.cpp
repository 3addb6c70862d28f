/*
 * Supplies the base English texts, which Fill_English_Table copies in before the added ones.
 */
#include "lang/EnglishTable.h"
namespace lang {
namespace {
constexpr EnglishEntry kEntries[] = {{0, "Begin"}};
}
std::span<const EnglishEntry> englishEntries() { return kEntries; }
} // namespace lang
