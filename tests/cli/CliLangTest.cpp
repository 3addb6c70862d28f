#include "lang/StringTable.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string run(const std::string& command, int& exitCode) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        out.append(buf.data(), n);
    }
    exitCode = WEXITSTATUS(pclose(pipe));
    return out;
}

TEST(CliLangTemplate, PrintsTheWholeEnglishTable) {
    int code = -1;
    const std::string out = run(std::string(TESSARON_CLI_PATH) + " lang-template", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, lang::englishTemplate());
    EXPECT_NE(out.find("STR9 = \xC2\xB6None Configuration Opened \xC2\xB6\r\n"), std::string::npos);
    EXPECT_NE(out.find("STR2799 = \xC2\xB6 \xC2\xB6\r\n"), std::string::npos);
}

TEST(CliLangTemplate, UnknownCommandsShowUsage) {
    int code = -1;
    run(std::string(TESSARON_CLI_PATH) + " frobnicate 2>/dev/null", code);
    EXPECT_EQ(code, 2);
}

} // namespace
