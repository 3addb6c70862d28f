/*
 * Turns an ImageError into one line for the user: the kind picks a text from the string table, and
 * the path, row, count, attribute, reason or lock refusal stored with it completes that text.
 */
#include "image/ImageError.h"

#include "image/DaliTables.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/LockText.h"
#include "lang/StringTable.h"
#include "util/Utf8Path.h"

namespace image {

std::string ImageError::message(const lang::StringTable& table) const {
    namespace added = lang::added;
    const std::string where = util::utf8Of(path);
    const std::string reason = table.text(added::kReasonSeparator) + detail;
    switch (kind) {
    case Kind::Document:
        return lang::fileErrorText(table, file);
    case Kind::MissingAttribute:
        return lang::formatMessage(table.text(added::kRuleMissingAttribute), {row}) + attribute +
               table.text(added::kInDocument) + where;
    case Kind::TooManyRules:
        return lang::formatMessage(table.text(added::kTooManyRules),
                                   {count, static_cast<int>(kRuleRecords)}) +
               where;
    case Kind::TooManyFunctions:
        // Record 0 of the function table holds no function (functions are numbered from 1), so the
        // limit shown is one less than the number of records.
        return lang::formatMessage(table.text(added::kTooManyFunctions),
                                   {count, static_cast<int>(kFunctionRecords) - 1}) +
               where;
    case Kind::BinFolder:
        return table.text(added::kBinFolderNotCreated) + where + reason;
    case Kind::BinNotAFolder:
        return table.text(added::kBinNotAFolder) + where + reason;
    case Kind::NotWritten:
        return table.text(added::kImageNotWritten) + where + reason;
    case Kind::PartlyWritten:
        return table.text(added::kImagePartlyWritten) + where + reason;
    case Kind::InUse:
        // The refusal is optional: without one the switch is left and the bare path is the whole
        // message.
        if (lock) {
            return lang::lockRefusalText(table, *lock, added::kConfigurationInUse, where);
        }
        break;
    }
    return where;
}

} // namespace image
