#include "lang/FileErrorText.h"

#include "lang/StringTable.h"

#include <gtest/gtest.h>

namespace {

// Every reader and every reporter goes through this one text: the same fault, the same words.
TEST(FileErrorTextTest, NamesTheFileAndForAParseErrorItsLineAndColumn) {
    lang::StringTable table;
    table.Fill_English_Table();
    EXPECT_EQ(lang::fileErrorText(table, {"/c/DALI2_Access.xml", "Start-end tags mismatch", 3, 17}),
              "Error! This document is not well-formed XML: /c/DALI2_Access.xml : line 3, column "
              "17: Start-end tags mismatch");
    EXPECT_EQ(lang::fileErrorText(table, {"/c/ParGen.xml", "Not a regular file"}),
              "Error! This file could not be read: /c/ParGen.xml : Not a regular file");
}

} // namespace
