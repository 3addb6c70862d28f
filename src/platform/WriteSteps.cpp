/*
 * Keeps two process-wide settings in atomics, written by the setters and read by the writers.
 */
#include "platform/WriteSteps.h"

#include "util/HotPath.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<WriteStepHook> g_hook{nullptr};
std::atomic<bool> g_exchange{true};

} // namespace

void setWriteStepHook(WriteStepHook hook) {
    g_hook = hook;
}

void setFolderExchangeAvailable(bool available) {
    g_exchange = available;
}

TESSARON_HOT void writeStep(const char* step) {
    // One load into a local, so the pointer tested is the one called even if another thread resets
    // the hook.
    if (const WriteStepHook hook = g_hook) {
        hook(step);
    }
}

TESSARON_HOT bool folderExchangeAvailable() {
    return g_exchange;
}

} // namespace platform
