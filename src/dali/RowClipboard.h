#pragma once

#include <string>
#include <vector>

namespace dali {

// One copied table row, shared by every editing table for the whole run.
struct RowClipboard {
    bool filled = false;
    std::vector<std::string> cells;  // cell texts, column 1 onwards
    std::vector<bool> readOnlyMarks; // per column, the read-only mark of a check-box grid
    int sourceColumns = 0;           // column count of the table it was copied from
};

} // namespace dali
