/*
 * Builds the channel list once, on the first call, and maps an event text to its condition by
 * position in kEventTexts.
 */
#include "dali/DaliLists.h"

namespace dali {

const std::vector<std::string>& channelTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i <= 63; ++i) {
            t.push_back(vocab::kChannelPrefix + std::to_string(i));
        }
        for (int i = 1; i <= 16; ++i) {
            t.push_back(vocab::kGroupPrefix + std::to_string(i));
        }
        t.push_back(vocab::kBroadcast);
        return t;
    }();
    return texts;
}

std::string_view requiredCondition(std::string_view event) {
    for (std::size_t i = 0; i < kEventTexts.size(); ++i) {
        if (kEventTexts[i] == event) {
            // Depends on the order of kEventTexts: 0 to 8 are button events, 9 to 11 ("No
            // Movement" to "Presence Sensor") take NAND.
            if (i < 9) {
                return "When Equal to Value";
            }
            return i < 12 ? "NAND Logic with Value" : "AND Logic with Value";
        }
    }
    return {};
}

} // namespace dali
