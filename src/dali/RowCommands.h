#pragma once

#include "dali/Grid.h"
#include "dali/RowClipboard.h"

#include <functional>
#include <string>

namespace dali {

// Message indexes of the row commands.
inline constexpr int kMsgRowInUse = 900;      // "Row Already used. Do you want to overwrite ..."
inline constexpr int kMsgBadCopy = 901;       // "Error in the Copy values!!! ..."
inline constexpr int kMsgNothingCopied = 902; // "Error!!! Copy a valid row before Paste it"

// Asks a Yes/No question given by its message index (900); true for Yes. The core never shows
// anything itself: the dialog answers through its message box.
using AskFn = std::function<bool(int messageIndex)>;

enum class PasteResult {
    Pasted,
    NotCopied,  // message 902
    WrongWidth, // message 901
    Declined,   // the user answered No to message 900
};

// The error message index of a paste result, 0 when there is nothing to show. A row outside the
// data rows, or a missing `ask` where the question is due, changes nothing (Declined).
int pasteMessage(PasteResult result);

// Plain tables: every data cell holds text; copy and paste take the visible columns only.
void Grid_Copy_Row(const Grid& grid, int row, RowClipboard& clipboard);
PasteResult Grid_Paste_Row(Grid& grid, int row, bool copied, const RowClipboard& clipboard,
                           const AskFn& ask);
void Grid_Insert_Row(int row, Grid& grid, bool tickFirst);
void Grid_Delete_Row(int row, Grid& grid);

// Check-box tables: check-box states move as states, and read-only marks move with the cells.
void Grid_Copy_Row_Check(const Grid& grid, int row, RowClipboard& clipboard);
PasteResult Grid_Paste_Row_Check(Grid& grid, int row, bool copied, const RowClipboard& clipboard,
                                 const AskFn& ask);
void Grid_Insert_Row_Check(int row, Grid& grid, bool tickFirst);
void Grid_Delete_Row_Check(int row, Grid& grid, bool tickFirst);

// The width in pixels a text needs in the view's font.
using MeasureFn = std::function<int(const std::string& text)>;

// Extra pixels around the widest text when a column is fitted.
inline constexpr int kAutoSizePadding = 12;

// A double-click on (row, col): with `autoSize` (Double_Click_Auto_Size) on and row 0, fits the
// column's width to its widest text (header included; check-box cells have no text to show).
// Returns true when it set the width.
bool Grid_Header_DblClick(Grid& grid, int row, int col, bool autoSize, const MeasureFn& measure);

// A key press: with `jump` (Enable_Jump_Field_Tables) on and Enter (13), moves the current cell
// to the next data cell (wrapping to row 1 after the last), sets `key` to 0 and returns true
// (the key is consumed). Otherwise leaves everything and returns false.
bool Grid_Enter_Key(Grid& grid, char& key, bool jump);

} // namespace dali
