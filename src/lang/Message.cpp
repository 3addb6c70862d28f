/*
 * Fills at most two %d, taken from the message's first two values.
 */
#include "lang/Message.h"

#include "lang/StringTable.h"

namespace lang {

std::string messageText(const StringTable& table, const Message& message) {
    const std::string& format = table.text(message.index);
    const auto& a = message.args;
    // formatMessage takes an initializer list, whose length is fixed in the source, hence one call
    // for each count.
    if (a.size() >= 2) {
        return formatMessage(format, {a[0], a[1]});
    }
    if (a.size() == 1) {
        return formatMessage(format, {a[0]});
    }
    return format;
}

} // namespace lang
