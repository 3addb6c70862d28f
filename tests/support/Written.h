#pragma once

#include "util/FileError.h"

#include <gtest/gtest.h>
#include <optional>

namespace testing_support {

// ASSERT_TRUE(written(writeSomething(...))): success, or the path and the reason of the failure.
inline testing::AssertionResult written(const std::optional<util::FileError>& error) {
    if (!error) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "not written: " << error->path << ": " << error->reason;
}

} // namespace testing_support
