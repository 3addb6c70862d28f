/*
 * Compares two sets of images, each read from a configuration, a bin folder or a single bank file.
 * Both sides are read before anything is compared; then come warnings on standard error, the
 * images only one side has, and the differences between the kinds both have. Status 2 is kept for
 * input that cannot be read or compared, so that 1 always means a difference was found.
 */
#include "GatewayImageCommands.h"
#include "Output.h"

#include "dali/DaliChecks.h"
#include "dali/Numbers.h"
#include "image/ImageDiff.h"
#include "lang/StringTable.h"
#include "util/Document.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

namespace cli {

int diffCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        cli::err() << "Usage: tessaron-cli diff A B (each a configuration folder, a bin folder "
                      "or one bank file)\n";
        return 2;
    }
    lang::StringTable table;
    table.Fill_English_Table();
    const char separator = dali::Get_Decimal_Separator();
    const image::ComparableRead a =
        image::readComparable(util::pathFromUtf8(args[0]), table, separator);
    if (a.error) {
        cli::err() << util::printableLines(a.error->reason) << '\n';
        return 2;
    }
    const image::ComparableRead b =
        image::readComparable(util::pathFromUtf8(args[1]), table, separator);
    if (b.error) {
        cli::err() << util::printableLines(b.error->reason) << '\n';
        return 2;
    }
    // Values of a configuration that reach the device as another list item: said, as check
    // says them, of the set its images were compiled from.
    for (const auto* side : {&a, &b}) {
        if (side->configuration) {
            // While this scope lives, the check is meant to see the documents of the snapshot, not
            // what is on disk by now; it must therefore be open before unlistedValueLines is
            // called.
            const util::HeldDocumentsScope held(side->snapshot->documents());
            // side points at a or b itself, so comparing addresses tells which argument it was
            // read from.
            const std::string& path = side == &a ? args[0] : args[1];
            for (const std::string& line : dali::unlistedValueLines(util::pathFromUtf8(path))) {
                cli::err() << "Warning: " << util::printable(path, util::kPrintableOutputMax)
                           << ": " << util::printableLines(line) << '\n';
            }
        }
    }
    const std::vector<std::string> missing =
        image::missingImages(a, util::printable(args[0], util::kPrintableOutputMax), b,
                             util::printable(args[1], util::kPrintableOutputMax));
    for (const std::string& line : missing) {
        cli::out() << util::printableLines(line) << '\n';
    }
    if (image::commonKinds(a.images, b.images).empty()) {
        // With no kind in common, missing images are still an answer, already printed above, hence
        // 1. Only when there is nothing to report either way are the two not comparable.
        if (!missing.empty()) {
            return 1;
        }
        cli::err() << "Not comparable: " << util::printable(args[0], util::kPrintableOutputMax)
                   << " and " << util::printable(args[1], util::kPrintableOutputMax)
                   << " hold no image of the same kind (a main processor image against an ESP32 "
                      "one?)\n";
        return 2;
    }
    const std::vector<std::string> lines = image::diffImageSets(a.images, b.images);
    for (const std::string& line : lines) {
        cli::out() << util::printableLines(line) << '\n';
    }
    // An image missing on one side is a difference too: 0 needs both lists empty.
    return lines.empty() && missing.empty() ? 0 : 1;
}

} // namespace cli
