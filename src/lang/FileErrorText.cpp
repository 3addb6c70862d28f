/*
 * Builds the user's line for a file error from a lead-in of the table, the path, the table's
 * separator and the error's own reason.
 */
#include "lang/FileErrorText.h"

#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "util/Utf8Path.h"

namespace lang {

std::string fileErrorText(const StringTable& table, const util::FileError& error) {
    const std::string path = util::utf8Of(error.path);
    const std::string separator = table.text(added::kReasonSeparator);
    if (error.notWellFormed()) {
        // Only the lead-in and separator follow the language; "line" and "column" stay English.
        return table.text(added::kDocumentNotWellFormed) + path + separator + "line " +
               std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " +
               error.reason;
    }
    return table.text(added::kFileNotRead) + path + separator + error.reason;
}

} // namespace lang
