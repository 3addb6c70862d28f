#include "util/Identity.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The version comment of the documents and the version the program reports are one version.
TEST(IdentityTest, TheDocumentsVersionCommentCarriesTheProgramsVersion) {
    EXPECT_EQ(std::string(identity::kVersionComment),
              std::string("SW_VERSION = ") + identity::kSwVersion);
}

} // namespace
