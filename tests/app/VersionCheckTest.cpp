/*
 * Checks how a version text becomes a number and how a published version is compared with the
 * program's own. The parsing cases call Conv_Version directly; the other tests run Check_Version
 * over a real socket, mostly against a loopback server that plays back a canned reply. In these
 * cases a bad status, unreadable text, an oversized body, a refused connection or a time-out all
 * give false, the same result as "no newer version".
 */
#include "app/VersionCheck.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using testing_support::LoopbackHttpServer;

// The digits are joined into one number, so "1.401" gives 1401, with or without the "VER." prefix
// and with a comma in place of the point. Three decimals are required: "1.4" gives -1, not 14 or
// 1400.
TEST(ConvVersion, ReadsTheDigitsOfTheVersion) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"VER. 1.401", 1401},
        {"1.400", 1400},
        {"VER. 2.000", 2000},
        {"VER.  1.999 ", 1999},
        {"VER. 1.4", -1},
        {"VER. ", -1},
        {"", -1},
        {"VER. x.abc", -1},
        {"VER. 1.40a", -1},
        {"VER. 1,401", 1401},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::Conv_Version(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The published answers against our version 1.400, through a real server on the loopback.
TEST(CheckVersion, ComparesThePublishedVersionWithOurs) {
    // The last case would be newer if its body were cut and then parsed, so false shows that an
    // over-long answer is dropped whole.
    const struct {
        std::string reply;
        bool newer;
    } cases[] = {
        {LoopbackHttpServer::reply(200, "ver. 1.401"), true},
        {LoopbackHttpServer::reply(200, "  VER. 1.401\r\n"), true},
        {LoopbackHttpServer::reply(200, "VER. 1.400"), false},
        {LoopbackHttpServer::reply(200, "VER. 1.399"), false},
        {LoopbackHttpServer::reply(200, "VER. 0.000"), false},
        {LoopbackHttpServer::reply(200, "1.500"), true},
        {LoopbackHttpServer::reply(200, "VER. 1.4"), false},
        {LoopbackHttpServer::reply(200, ""), false},
        {LoopbackHttpServer::reply(200, "<html>\x01\xff garbage</html>"), false},
        {LoopbackHttpServer::reply(404, "VER. 9.999"), false},
        {LoopbackHttpServer::reply(500, "VER. 9.999"), false},
        {"this is not HTTP at all\r\n\r\n", false},
        // far more than an answer can be: the read stops at the cap
        {LoopbackHttpServer::reply(200, "VER. 9.999" + std::string(1 << 20, ' ')), false},
    };
    // A new server for each reply makes requests() count this case alone; exactly 1 means that
    // even a 404 or 500 is not asked for again.
    for (const auto& c : cases) {
        LoopbackHttpServer server(c.reply);
        EXPECT_EQ(app::Check_Version(server.baseUrl(), 2000), c.newer) << c.reply.substr(0, 80);
        EXPECT_EQ(server.requests(), 1);
    }
}

TEST(CheckVersion, SendsTheSpecifiedRequest) {
    LoopbackHttpServer server(LoopbackHttpServer::reply(200, "VER. 1.401"));
    ASSERT_TRUE(app::Check_Version(server.baseUrl(), 2000));
    const std::string request = server.lastRequest();
    // rfind with position 0 can match only at the very start, so this is a "begins with" test.
    EXPECT_EQ(request.rfind("GET /home/download/GetversionSW.asp?nomesw=SW40217 HTTP/1.0\r\n", 0),
              0u)
        << request;
    EXPECT_NE(request.find("\r\nAccept: "
                           "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
              std::string::npos)
        << request;
    EXPECT_EQ(request.find("Cookie"), std::string::npos) << request;
    EXPECT_EQ(request.find("cookie"), std::string::npos) << request;
}

TEST(CheckVersion, AServerThatCannotBeReachedMeansNoNewerVersion) {
    EXPECT_FALSE(app::Check_Version(LoopbackHttpServer::refusedBaseUrl(), 2000));
}

TEST(CheckVersion, AServerThatNeverAnswersIsGivenUpAfterTheTimeOut) {
    LoopbackHttpServer silent("", LoopbackHttpServer::Mode::Silent);
    EXPECT_FALSE(app::Check_Version(silent.baseUrl(), 300));
    EXPECT_EQ(silent.requests(), 1);

    // answers, but too slowly to finish within the time-out
    LoopbackHttpServer slow(LoopbackHttpServer::reply(200, "VER. 1.401"),
                            LoopbackHttpServer::Mode::Slow);
    // 1.401 is newer than 1.400, so only the time-out can make this false.
    EXPECT_FALSE(app::Check_Version(slow.baseUrl(), 500));
}

} // namespace
