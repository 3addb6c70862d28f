#pragma once

#include "platform/WriteSteps.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The names of the write steps (platform/WriteSteps.h) that `work` passes, in order.
inline std::vector<std::string> writeStepsOf(const std::function<void()>& work) {
    static std::vector<std::string> steps;
    steps.clear();
    platform::setWriteStepHook([](const char* step) { steps.emplace_back(step); });
    work();
    platform::setWriteStepHook(nullptr);
    return steps;
}

} // namespace testing_support
