/*
 * Tests the row commands, the Enter key and the header double-click on bare grids. The plain
 * commands move texts; the ones ending in Check also move tick states and read-only marks. Copy
 * fills a RowClipboard owned by the caller, and Paste takes it together with a flag that says
 * whether a copy was made, then asks through a callback before it overwrites a row in use. The
 * number of rows stays the same, so deleting empties the last row and inserting pushes it out.
 */
#include "dali/RowCommands.h"
#include "dali/DaliGrids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dali::Grid;
using dali::PasteResult;
using dali::RowClipboard;

// A small plain table: 5 data rows, 3 data columns.
Grid plainGrid() {
    Grid g(6, 4);
    g.numberRows();
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 3; ++c) {
            // The text names the cell it was written to, so after a move it tells where it came
            // from: "r2c1" in row 1 has moved up by one.
            g.setText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
        }
    }
    return g;
}

// A small check-box table: column 1 a ticked check box, rows 1..4 filled, row 2 unticked and
// row 3 read-only.
Grid checkGrid() {
    Grid g(5, 4);
    g.numberRows();
    g.column(1).editor = dali::Editor::CheckBox;
    for (int r = 1; r <= 4; ++r) {
        // The tick of row 2 and the mark of row 3 differ from their neighbours, which lets a test
        // follow a row as it moves.
        g.setChecked(r, 1, r != 2);
        g.setText(r, 2, "a" + std::to_string(r));
        g.setText(r, 3, "b" + std::to_string(r));
    }
    for (int c = 1; c <= 3; ++c) {
        g.setReadOnly(3, c, true);
    }
    return g;
}

// Column 0 is included, so a comparison also shows that the row numbers stayed in place.
std::vector<std::string> rowTexts(const Grid& g, int row) {
    std::vector<std::string> out;
    for (int c = 0; c < g.colCount(); ++c) {
        out.push_back(g.text(row, c));
    }
    return out;
}

// Answers every question with `answer` and records what was asked.
struct Asker {
    bool answer = true;
    std::vector<int> asked;
    // The callback keeps a pointer to this object, so the Asker must outlive it and must not be
    // moved meanwhile. It reads the answer when called, so a later change of the answer takes
    // effect.
    dali::AskFn fn() {
        return [this](int message) {
            asked.push_back(message);
            return answer;
        };
    }
};

TEST(PlainRows, DeleteShiftsUpAndEmptiesLastRowKeepingRowNumbers) {
    Grid g = plainGrid();
    dali::Grid_Delete_Row(1, g);
    EXPECT_EQ(rowTexts(g, 1), (std::vector<std::string>{"1", "r2c1", "r2c2", "r2c3"}));
    EXPECT_EQ(rowTexts(g, 4), (std::vector<std::string>{"4", "r5c1", "r5c2", "r5c3"}));
    EXPECT_EQ(rowTexts(g, 5), (std::vector<std::string>{"5", "", "", ""}));

    Grid last = plainGrid();
    // Nothing lies below the last row, so it is just emptied and row 4 keeps its texts.
    dali::Grid_Delete_Row(5, last);
    EXPECT_EQ(rowTexts(last, 4), rowTexts(plainGrid(), 4));
    EXPECT_EQ(rowTexts(last, 5), (std::vector<std::string>{"5", "", "", ""}));
}

TEST(PlainRows, InsertPushesLastRowOutAndOpensEmptyRow) {
    Grid g = plainGrid();
    dali::Grid_Insert_Row(1, g, false);
    EXPECT_EQ(rowTexts(g, 1), (std::vector<std::string>{"1", "", "", ""}));
    EXPECT_EQ(rowTexts(g, 2), (std::vector<std::string>{"2", "r1c1", "r1c2", "r1c3"}));
    EXPECT_EQ(rowTexts(g, 5), (std::vector<std::string>{"5", "r4c1", "r4c2", "r4c3"}));

    Grid ticked = plainGrid();
    // In a plain table the tick is the text "Y" in column 1, not a check-box state.
    dali::Grid_Insert_Row(3, ticked, true);
    EXPECT_EQ(rowTexts(ticked, 3), (std::vector<std::string>{"3", "Y", "", ""}));
    EXPECT_EQ(rowTexts(ticked, 2), rowTexts(plainGrid(), 2));
}

TEST(PlainRows, OutOfRangeRowsChangeNothing) {
    // The header row, the row after the last one and a negative row are all refused.
    for (int row : {0, 6, -1}) {
        Grid g = plainGrid();
        dali::Grid_Delete_Row(row, g);
        dali::Grid_Insert_Row(row, g, true);
        for (int r = 0; r < g.rowCount(); ++r) {
            EXPECT_EQ(rowTexts(g, r), rowTexts(plainGrid(), r)) << "row " << row;
        }
    }
}

TEST(PlainRows, CopyPasteOntoEmptyRowAsksNothing) {
    Grid g = plainGrid();
    RowClipboard clip;
    dali::Grid_Copy_Row(g, 2, clip);
    EXPECT_EQ(clip.texts, (std::vector<std::string>{"r2c1", "r2c2", "r2c3"}));
    dali::Grid_Delete_Row(5, g); // row 5 is now empty
    Asker asker;
    // The flag says that a copy was made; the clipboard alone does not decide it.
    EXPECT_EQ(dali::Grid_Paste_Row(g, 5, true, clip, asker.fn()), PasteResult::Pasted);
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_EQ(rowTexts(g, 5), (std::vector<std::string>{"5", "r2c1", "r2c2", "r2c3"}));
    // The clipboard stays: the same row pastes again.
    EXPECT_EQ(clip.texts.size(), 3u);
}

TEST(PlainRows, PasteOntoRowInUseAsks900AndNoKeepsIt) {
    RowClipboard clip;
    Grid g = plainGrid();
    dali::Grid_Copy_Row(g, 1, clip);
    Asker no{false, {}};
    // The answer No must come back as Declined and leave the target row as it was.
    EXPECT_EQ(dali::Grid_Paste_Row(g, 4, true, clip, no.fn()), PasteResult::Declined);
    EXPECT_EQ(no.asked, (std::vector<int>{dali::kMsgRowInUse}));
    EXPECT_EQ(rowTexts(g, 4), rowTexts(plainGrid(), 4));

    Asker yes;
    EXPECT_EQ(dali::Grid_Paste_Row(g, 4, true, clip, yes.fn()), PasteResult::Pasted);
    EXPECT_EQ(rowTexts(g, 4), (std::vector<std::string>{"4", "r1c1", "r1c2", "r1c3"}));
}

TEST(PlainRows, BlanksAndCheckBoxColumnsDoNotMakeARowInUse) {
    Grid g(3, 4);
    g.column(1).editor = dali::Editor::CheckBox;
    // Column 1 holds a text here, yet it must not count as use, because its editor is a check box.
    g.setText(1, 1, "Y");   // a check-box column is not examined
    g.setText(1, 2, "   "); // blanks only: not in use in a plain table
    RowClipboard clip;
    clip.texts = {"x", "y", "z"};
    Asker asker;
    EXPECT_EQ(dali::Grid_Paste_Row(g, 1, true, clip, asker.fn()), PasteResult::Pasted);
    EXPECT_TRUE(asker.asked.empty());
}

TEST(PlainRows, PasteErrorsComeBeforeTheQuestionAndChangeNothing) {
    Grid g = plainGrid();
    RowClipboard clip;
    dali::Grid_Copy_Row(g, 1, clip);
    Asker asker;
    // The target row is in use, so a question would be recorded if the flag were looked at too
    // late.
    EXPECT_EQ(dali::Grid_Paste_Row(g, 2, false, clip, asker.fn()), PasteResult::NotCopied);
    EXPECT_EQ(dali::pasteMessage(PasteResult::NotCopied), 902);
    // Two texts are left for three visible data columns, which makes the width wrong.
    clip.texts.pop_back();
    EXPECT_EQ(dali::Grid_Paste_Row(g, 2, true, clip, asker.fn()), PasteResult::WrongWidth);
    EXPECT_EQ(dali::pasteMessage(PasteResult::WrongWidth), 901);
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_EQ(rowTexts(g, 2), rowTexts(plainGrid(), 2));
}

TEST(PlainRows, HiddenColumnsAreLeftOutOfCopyAndPasteButMoveWithRows) {
    Grid g = plainGrid();
    g.column(2).visible = false;
    RowClipboard clip;
    dali::Grid_Copy_Row(g, 1, clip);
    EXPECT_EQ(clip.texts, (std::vector<std::string>{"r1c1", "r1c3"}));
    Asker asker;
    ASSERT_EQ(dali::Grid_Paste_Row(g, 3, true, clip, asker.fn()), PasteResult::Pasted);
    // The hidden column keeps "r3c2": two copied texts go into columns 1 and 3.
    EXPECT_EQ(rowTexts(g, 3), (std::vector<std::string>{"3", "r1c1", "r3c2", "r1c3"}));
    dali::Grid_Delete_Row(1, g);
    // Moving rows is different from pasting: the hidden cell goes along with its row.
    EXPECT_EQ(g.text(1, 2), "r2c2");
}

TEST(CheckRows, DeleteMovesStatesAndMarksAndLeavesReadOnlyLastRow) {
    // The tick asked for must reach the new last row alone; the rows that move keep their own
    // state.
    for (bool tick : {true, false}) {
        Grid g = checkGrid();
        // Rows 2, 3 and 4 move to 1, 2 and 3, and row 4 is made anew.
        dali::Grid_Delete_Row_Check(1, g, tick);
        EXPECT_FALSE(g.isChecked(1, 1)); // former row 2
        EXPECT_EQ(g.text(1, 2), "a2");
        EXPECT_TRUE(g.isReadOnly(2, 2)); // former row 3 carries its mark
        EXPECT_TRUE(g.isChecked(3, 1));
        EXPECT_FALSE(g.isReadOnly(3, 2));
        // The new last row: empty, read-only, column 1 as asked.
        EXPECT_EQ(g.isChecked(4, 1), tick);
        EXPECT_EQ(g.text(4, 2), "");
        EXPECT_EQ(g.text(4, 3), "");
        for (int c = 1; c <= 3; ++c) {
            EXPECT_TRUE(g.isReadOnly(4, c));
        }
        EXPECT_EQ(g.text(4, 0), "4");
    }
}

TEST(CheckRows, InsertCarriesReadOnlyMarkDownAndOpensEditableRow) {
    Grid g = checkGrid();
    dali::Grid_Delete_Row_Check(1, g, true); // row 4 now read-only and empty
    // Before this call the rows are a2, a3 (read-only), a4 and an empty read-only one. Inserting
    // at 2 moves a3 to row 3 and a4 to row 4.
    dali::Grid_Insert_Row_Check(2, g, true);
    // The inserted row is editable, ticked and empty.
    EXPECT_TRUE(g.isChecked(2, 1));
    EXPECT_EQ(g.text(2, 2), "");
    for (int c = 1; c <= 3; ++c) {
        EXPECT_FALSE(g.isReadOnly(2, c));
    }
    // The read-only row 2 (former 3) moved to row 3 with its mark; the read-only last row fell
    // out of the table.
    EXPECT_TRUE(g.isReadOnly(3, 2));
    EXPECT_EQ(g.text(3, 2), "a3");
    EXPECT_EQ(g.text(4, 2), "a4");
    EXPECT_FALSE(g.isReadOnly(4, 2));

    Grid unticked = checkGrid();
    dali::Grid_Insert_Row_Check(1, unticked, false);
    // The new row takes the state asked for, while the former row 1 keeps its tick in row 2.
    EXPECT_FALSE(unticked.isChecked(1, 1));
    EXPECT_TRUE(unticked.isChecked(2, 1));
    EXPECT_EQ(unticked.text(4, 2), "a3"); // the last row's values are lost
}

TEST(CheckRows, CopyPasteCarriesTheCheckBoxState) {
    Grid g = checkGrid();
    RowClipboard clip;
    dali::Grid_Copy_Row_Check(g, 2, clip);
    // A check-box state travels as "Y" or "N", and marks tells which entries are states and not
    // texts.
    EXPECT_EQ(clip.texts, (std::vector<std::string>{"N", "a2", "b2"}));
    EXPECT_EQ(clip.marks, (std::vector<bool>{true, false, false}));

    Asker asker;
    ASSERT_EQ(dali::Grid_Paste_Row_Check(g, 1, true, clip, asker.fn()), PasteResult::Pasted);
    EXPECT_EQ(asker.asked, (std::vector<int>{dali::kMsgRowInUse}));
    // Row 1 was ticked, so the copied "N" has really been applied.
    EXPECT_FALSE(g.isChecked(1, 1));
    EXPECT_EQ(g.text(1, 1), ""); // the state, not a text
    EXPECT_EQ(g.text(1, 2), "a2");
}

TEST(CheckRows, RowOfBlanksIsInUseButCheckBoxAloneIsNot) {
    Grid g(3, 4);
    // A tick alone does not make a row used. In row 2 a single blank does, although the plain
    // commands ignore blanks.
    g.setChecked(1, 1, true);
    g.setChecked(2, 1, true);
    g.setText(2, 3, " ");
    RowClipboard clip{{"Y", "p", "q"}, {true, false, false}};
    Asker asker;
    EXPECT_EQ(dali::Grid_Paste_Row_Check(g, 1, true, clip, asker.fn()), PasteResult::Pasted);
    EXPECT_TRUE(asker.asked.empty());
    asker.answer = false;
    EXPECT_EQ(dali::Grid_Paste_Row_Check(g, 2, true, clip, asker.fn()), PasteResult::Declined);
    // The one question belongs to the second paste; the first went through without asking.
    EXPECT_EQ(asker.asked.size(), 1u);
}

TEST(CheckRows, PasteAcrossTheDaliTablesGives901) {
    Grid functions = dali::makeFunctionsGrid();
    Grid rules = dali::makeRulesGrid();
    functions.setText(1, dali::fun::kFunction, "Toggle");
    rules.setText(1, dali::rule::kDevSen, "Sensor");
    RowClipboard clip;
    Asker asker;

    // A function row has 7 data columns and a rule row 12, so the width check refuses a paste from
    // one table into the other, in both directions.
    dali::Grid_Copy_Row(functions, 1, clip);
    EXPECT_EQ(dali::Grid_Paste_Row_Check(rules, 2, true, clip, asker.fn()),
              PasteResult::WrongWidth);
    dali::Grid_Copy_Row_Check(rules, 1, clip);
    EXPECT_EQ(dali::Grid_Paste_Row(functions, 2, true, clip, asker.fn()), PasteResult::WrongWidth);
    EXPECT_EQ(functions.text(2, dali::fun::kFunction), "");
    EXPECT_TRUE(asker.asked.empty());
    // Within its own table the rule pastes.
    EXPECT_EQ(dali::Grid_Paste_Row_Check(rules, 2, true, clip, asker.fn()), PasteResult::Pasted);
    EXPECT_EQ(rules.text(2, dali::rule::kDevSen), "Sensor");
}

TEST(GridKeys, EnterMovesThroughDataCellsAndWraps) {
    struct Case {
        int row, col, wantRow, wantCol;
    };
    const Case cases[] = {
        {1, 1, 1, 2}, // next column
        {2, 3, 3, 1}, // last column: next row
        {5, 3, 1, 1}, // last cell: back to row 1
        {0, 2, 0, 2}, // header row: consumed, no move
        {2, 0, 2, 0}, // row-number column: consumed, no move
    };
    for (const Case& k : cases) {
        Grid g = plainGrid();
        g.setCurrent(k.row, k.col);
        // 13 is the carriage return. Setting the key to 0 tells the caller that it was consumed,
        // even where the current cell does not move.
        char key = 13;
        EXPECT_TRUE(dali::Grid_Enter_Key(g, key, true));
        EXPECT_EQ(key, 0);
        EXPECT_EQ(g.currentRow(), k.wantRow) << k.row << "," << k.col;
        EXPECT_EQ(g.currentCol(), k.wantCol) << k.row << "," << k.col;
    }
}

TEST(GridKeys, EnterPassesWithOptionOffAndOtherKeysPassAlways) {
    Grid g = plainGrid();
    g.setCurrent(2, 2);
    char enter = 13;
    // With the option off the key keeps its value, so that the caller can go on handling it.
    EXPECT_FALSE(dali::Grid_Enter_Key(g, enter, false));
    EXPECT_EQ(enter, 13);
    char a = 'a';
    EXPECT_FALSE(dali::Grid_Enter_Key(g, a, true));
    EXPECT_EQ(a, 'a');
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(g.currentCol(), 2);
}

TEST(GridHeader, DoubleClickFitsColumnToWidestTextOnlyOnHeaderWithOption) {
    Grid g = plainGrid();
    g.setText(0, 2, "Header");
    g.setText(4, 2, "a much longer cell text");
    // A fixed 7 units per character keeps the expected width independent of fonts.
    const dali::MeasureFn measure = [](const std::string& s) {
        return static_cast<int>(s.size()) * 7;
    };
    const int before = g.column(2).width;
    EXPECT_FALSE(dali::Grid_Header_DblClick(g, 0, 2, false, measure));
    // Row 3 is a data row, so the double-click is refused although the option is on.
    EXPECT_FALSE(dali::Grid_Header_DblClick(g, 3, 2, true, measure));
    EXPECT_EQ(g.column(2).width, before);
    EXPECT_TRUE(dali::Grid_Header_DblClick(g, 0, 2, true, measure));
    // The longest cell has 23 characters, so the column gets 161 units plus the padding; the
    // header "Header" would need just 42.
    EXPECT_EQ(g.column(2).width, 23 * 7 + dali::kAutoSizePadding);
}

} // namespace
