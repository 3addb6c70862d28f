#pragma once

#include "platform/OwnerLock.h"

#include <string>

namespace lang {

class StringTable;

// The user's text for a lock that was not taken: what is held and by whom ("Error! Another
// program is already working on this device, ...: 192.168.1.10 - held by Ethernet_Update,
// process 4242"), or why the lock could not be taken at all. `whatIndex` is the entry that says
// what is held (added::kDeviceInUse, added::kConfigurationInUse), `what` names it (an address, a
// folder). Texts from the system come out with their control characters escaped.
std::string lockRefusalText(const StringTable& table, const platform::LockRefusal& refusal,
                            int whatIndex, const std::string& what);

} // namespace lang
