#include "util/DocumentsAsRead.h"

#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

using Put = std::function<void(const fs::path&)>;

const Put kNothing = [](const fs::path&) {};
const Put kFifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
Put bytes(std::string text) {
    return [text](const fs::path& p) { writeFile(p, text); };
}

// What was at the path when it was read, what is there at OK, and whether that is a change.
// Only the bytes count: a file written again as it was is no change; an unreadable file that is
// still unreadable is none either (the dialog asks about it anyway).
TEST(DocumentsAsRead, AChangeIsWhatTheBytesOrTheirPresenceTell) {
    struct Case {
        const char* what;
        Put then;
        Put now;
        bool changed;
    };
    const Case cases[] = {
        {"same bytes written again", bytes("<a/>"), bytes("<a/>"), false},
        {"other bytes", bytes("<a/>"), bytes("<a x='1'/>"), true},
        {"one byte more", bytes("<a/>"), bytes("<a/>\n"), true},
        {"created", kNothing, bytes("<a/>"), true},
        {"created empty", kNothing, bytes(""), true},
        {"removed", bytes("<a/>"), kNothing, true},
        {"still nothing", kNothing, kNothing, false},
        {"still unreadable", kFifo, kFifo, false},
        {"unreadable, now readable", kFifo, bytes("<a/>"), true},
        {"readable, now unreadable", bytes("<a/>"), kFifo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path doc = dir / "ParGen.xml";
        const fs::path other = dir / "DALI_Access.xml";
        writeFile(other, "<b/>");
        c.then(doc);
        util::HeldDocuments held;
        held.hold(doc);
        held.hold(other);
        util::DocumentsAsRead asRead;
        asRead.remember(std::move(held));
        fs::remove(doc);
        c.now(doc);
        const std::vector<fs::path> changed = asRead.changedOnDisk();
        EXPECT_EQ(changed, c.changed ? std::vector<fs::path>{doc} : std::vector<fs::path>{});
    }
}

// What the window wrote itself is what it compares with next; the other documents keep what was
// read.
TEST(DocumentsAsRead, WhatTheWindowWroteIsRememberedInPlaceOfWhatItRead) {
    TempDir dir;
    const fs::path doc = dir / "DALI_Access.xml";
    const fs::path other = dir / "DALI2_Access.xml";
    writeFile(doc, "<old/>");
    util::HeldDocuments held;
    held.hold(doc);
    held.holdMissing(other);
    util::DocumentsAsRead asRead;
    asRead.remember(std::move(held));
    writeFile(doc, "<new/>");
    asRead.remember(doc, "<new/>");
    EXPECT_TRUE(asRead.changedOnDisk().empty());
    writeFile(other, "<b/>");
    EXPECT_EQ(asRead.changedOnDisk(), std::vector<fs::path>{other});
}

} // namespace
