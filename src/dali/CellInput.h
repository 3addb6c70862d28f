#pragma once

#include "dali/Grid.h"

#include <string>
#include <string_view>
#include <vector>

// What a cell of the DALI tables takes when a text is typed, pasted or imported into it: the
// rules of the cell's editor, in one place for the dialog's editors, its paste and the
// spreadsheet import.
namespace dali {

enum class DaliTable { Devices, Rules, Functions };

// The entries of a list cell's editor: Recall Level, Dev/Sen, Num Bytes and the Functions
// table's lists; a rule's Type by its row's Dev/Sen ("Sensor" the sensor types, "Device" the
// device types, an empty list for anything else); a rule's Function the `functionList`
// (Compile_Function). Empty for a cell that is not a list.
std::vector<std::string_view> cellList(const Grid& grid, DaliTable table, int row, int col,
                                       const std::vector<std::string>& functionList);

// Why a cell did not take a text.
enum class CellRefusal {
    None,      // taken
    NotInList, // a list cell, and the text is none of its entries
    NotAFlag,  // a check box, and the text is neither Y nor N
    Locked,    // a fixed or read-only cell
};

// Puts `text` into a data cell as its editor would: a check box takes "Y" or "N" (blanks
// around and letter case aside); a list takes one of its entries exactly, and in the Set
// Access and Functions tables an empty text (as the Delete key clears it); Event / Value and
// the text cells take anything, and an event chosen in Event / Value sets the row's Condition
// (SetConditionOnEvent). A text equal to what the cell shows (cellText) leaves the cell and is
// taken, whatever it is: a value read from a document stays when nothing is typed over it.
// A refused text leaves the cell as it was.
CellRefusal enterText(Grid& grid, DaliTable table, int row, int col, const std::string& text,
                      const std::vector<std::string>& functionList);

// The text a cell gives to a copy: "Y" or "N" for a check box of a data row, its text
// otherwise.
std::string cellText(const Grid& grid, int row, int col);

} // namespace dali
