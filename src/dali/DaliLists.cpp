#include "dali/DaliLists.h"

#include "util/Convert.h"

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
    for (const EventItem& e : kEventList) {
        if (e.text == event) {
            return e.condition;
        }
    }
    return {};
}

const ListItem* listedType(std::string_view type, bool sensor) {
    const std::string_view t = util::trimmedView(type);
    const auto find = [t](const auto& list) -> const ListItem* {
        for (const ListItem& item : list) {
            if (util::equalsIgnoreAsciiCase(t, item.text)) {
                return &item;
            }
        }
        return nullptr;
    };
    return sensor ? find(kSensorTypeList) : find(kDeviceTypeList);
}

int channelIndex(std::string_view channel) {
    static constexpr std::string_view kChannel = vocab::kChannelPrefix;
    static constexpr std::string_view kGroup = vocab::kGroupPrefix;
    if (const auto at = channel.find(kChannel); at != std::string_view::npos) {
        return util::low8(util::toIntOr(channel.substr(at + kChannel.size()), 0));
    }
    if (const auto at = channel.find(kGroup); at != std::string_view::npos) {
        return util::low8(util::toIntOr(channel.substr(at + kGroup.size()), 1) + 63);
    }
    if (channel.find(vocab::kBroadcast) != std::string_view::npos) {
        return 80;
    }
    return 0;
}

} // namespace dali
