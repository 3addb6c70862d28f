#pragma once

#include "comm/ParGenDocument.h"
#include "lang/Message.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lang {
class StringTable;
}

namespace comm {

// Messages of the checks, in check order.
inline constexpr int kMsgIp1 = 469; // ... kMsgIp1 + 3 for the fourth byte
inline constexpr int kMsgSubnet1 = 473;
inline constexpr int kMsgGateway1 = 477;
inline constexpr int kMsgDeviceId = 587;
inline constexpr int kMsgConsolePort = 466;
inline constexpr int kMsgTimeout = 557;

// Controllo_Dati: the checks before the document is written, in their fixed order. Returns the
// message of the first rule that fails, nothing when all pass. A text that is empty or
// not an integer counts as -1.
std::optional<lang::Message> Controllo_Dati(const ParGenValues& values);

// The report of a document that could not be saved: the file and the reason.
std::string saveErrorText(const lang::StringTable& table, const util::FileError& error);

} // namespace comm
