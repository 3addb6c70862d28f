#pragma once

#include <string>
#include <vector>

namespace dali {

// The one copied table row, shared by every editing table for the whole run. Whether a table
// has copied a row is kept by its dialog; only the number of texts is compared on paste.
struct RowClipboard {
    std::vector<std::string> texts; // one per data column of the row last copied
    std::vector<bool> marks;        // per data column: the value came from a check box
};

} // namespace dali
