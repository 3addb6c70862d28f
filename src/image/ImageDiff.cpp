/*
 * Describes in lines of text how two sets of device images differ, and obtains such a set from a
 * single image file, a bin folder or a configuration folder built in memory. readComparable fills
 * the set; diffImageSets then walks the kinds both sides hold, and diffImages cuts each image into
 * sections at the offsets of ImageBuilder.h. The section functions compare decoded fields and turn
 * to raw bytes where the words read the same. They rely on both spans having the full size of the
 * section and do not check it. missingImages separately reports images that one side should have
 * but lacks.
 */
#include "image/ImageDiff.h"

#include "image/DaliTables.h"
#include "image/ImageBuilder.h"
#include "image/ParameterBlock.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/StringTable.h"
#include "util/Document.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <tuple>

namespace image {

namespace {

std::string bytesText(ImageBytes b) {
    std::string s;
    for (std::uint8_t v : b) {
        s += s.empty() ? "" : " ";
        // The first two characters of hexText are its prefix and are dropped, so the bytes read as
        // plain digit pairs.
        s += hexText(v, 2).substr(2);
    }
    return s;
}

// The fields of two records that read differently, as "label a -> b" after `prefix`. When the
// bytes differ in none of the fields' words (a reserved byte), the record's bytes are shown.
void diffFields(std::vector<std::string>& out, const std::string& prefix,
                const std::vector<Field>& a, const std::vector<Field>& b, ImageBytes bytesA,
                ImageBytes bytesB) {
    bool any = false;
    // Fields are paired by position, so both lists have to come from the same decoder in the same
    // order; if one is shorter, its missing fields are not compared.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].value != b[i].value) {
            out.push_back(prefix + (a[i].label.empty() ? "" : a[i].label + " ") + a[i].value +
                          " -> " + b[i].value);
            any = true;
        }
    }
    // Reached with `any` false when all words agree. A caller that passes two empty spans switches
    // this fallback off, as diffDeviceTables does.
    if (!any && !std::equal(bytesA.begin(), bytesA.end(), bytesB.begin(), bytesB.end())) {
        out.push_back(prefix + "bytes " + bytesText(bytesA) + " -> " + bytesText(bytesB));
    }
}

// Records present on either side: both present, field by field; one missing, "none".
template <class FieldsOf>
void diffRecords(std::vector<std::string>& out, const std::string& name, ImageBytes a, ImageBytes b,
                 std::size_t first, std::size_t shownA, std::size_t shownB, std::size_t size,
                 FieldsOf fieldsOf) {
    // Runs to the larger of the two counts. With 2 records shown in a and 3 in b, records 0 and 1
    // are compared by field and record 2 reads "none -> " and its fields.
    for (std::size_t k = first; k < std::max(shownA, shownB); ++k) {
        // Both slices are taken before it is known which side shows the record, so each span must
        // be long enough for the larger count.
        const ImageBytes ra = a.subspan(k * size, size);
        const ImageBytes rb = b.subspan(k * size, size);
        const std::string prefix = name + " " + std::to_string(k) + ": ";
        if (k < shownA && k < shownB) {
            diffFields(out, prefix, fieldsOf(ra), fieldsOf(rb), ra, rb);
        } else {
            out.push_back(prefix + (k < shownA ? joinFields(fieldsOf(ra)) : "none") + " -> " +
                          (k < shownB ? joinFields(fieldsOf(rb)) : "none"));
        }
    }
}

// Bytes of a section that no field covers and that differ, one line per run.
void diffUncovered(std::vector<std::string>& out, const std::string& prefix, ImageBytes a,
                   ImageBytes b, const std::vector<bool>& covered) {
    // Adjacent differing bytes are joined, and an equal or covered byte ends the run: differences
    // at 250, 251 and 253 give two lines. Both `b` and `covered` must be at least as long as `a`.
    std::size_t i = 0;
    while (i < a.size()) {
        if (covered[i] || a[i] == b[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < a.size() && !covered[end] && a[end] != b[end]) {
            ++end;
        }
        out.push_back(prefix + "reserved bytes at offset " +
                      hexText(static_cast<std::uint32_t>(i), 3) + ": " +
                      bytesText(a.subspan(i, end - i)) + " -> " + bytesText(b.subspan(i, end - i)));
        i = end;
    }
}

// These fields depend on which processor the block was written for, so blocks with otherwise equal
// content can differ in them.
bool isSectionAddress(std::size_t offset) {
    return offset == par::kWebFilesAddress || offset == par::kRuleTableAddress ||
           offset == par::kFunctionTableAddress || offset == par::kDeviceTableAddress;
}

} // namespace

// The counts come from the parameter block that accompanies each table; an image without such a
// block passes nullopt and leaves it to rulesShown to find the end from the bytes.
std::vector<std::string> diffRuleTables(ImageBytes a, ImageBytes b,
                                        std::optional<std::uint32_t> countA,
                                        std::optional<std::uint32_t> countB) {
    std::vector<std::string> out;
    diffRecords(out, "Rule", a, b, 0, rulesShown(a, countA), rulesShown(b, countB), kRuleRecordSize,
                ruleFields);
    return out;
}

std::vector<std::string> diffFunctionTables(ImageBytes a, ImageBytes b) {
    std::vector<std::string> out;
    // Record 0 stands for no function, so it is compared as bytes and not decoded into fields.
    const ImageBytes zeroA = a.subspan(0, kFunctionRecordSize);
    const ImageBytes zeroB = b.subspan(0, kFunctionRecordSize);
    if (!std::equal(zeroA.begin(), zeroA.end(), zeroB.begin(), zeroB.end())) {
        out.push_back("Function 0 (no function): bytes " + bytesText(zeroA) + " -> " +
                      bytesText(zeroB));
    }
    // The loop starts at 1 and its end is exclusive, hence the + 1: with 3 functions shown it
    // covers records 1, 2 and 3.
    diffRecords(out, "Function", a, b, 1, functionsShown(a) + 1, functionsShown(b) + 1,
                kFunctionRecordSize, functionFields);
    return out;
}

std::vector<std::string> diffDeviceTables(ImageBytes a, ImageBytes b) {
    std::vector<std::string> out;
    const std::string prefix = "Device table: ";
    if (get32(a, 0) != get32(b, 0)) {
        out.push_back(prefix + "reserved word " + hexText(get32(a, 0), 8) + " -> " +
                      hexText(get32(b, 0), 8));
    }
    for (unsigned i = 0; i < static_cast<unsigned>(codes::kAddressingIndexes); ++i) {
        // The same position at which Write_Device_Table puts the word: four bytes of reserved
        // word, then two for each index.
        const std::size_t at = 4 + 2 * i;
        const std::uint16_t wa = get16(a, at);
        const std::uint16_t wb = get16(b, at);
        if (wa == wb) {
            continue;
        }
        std::vector<std::string> lines;
        const std::string name = prefix + channelName(i) + ": ";
        // The empty spans suppress the byte fallback, so an empty `lines` afterwards means that
        // the words differ but their fields read alike. The whole word is then shown.
        diffFields(lines, name, deviceFields(wa), deviceFields(wb), {}, {});
        if (lines.empty()) { // bits no option stands for
            lines.push_back(name + "word " + hexText(wa, 4) + " -> " + hexText(wb, 4));
        }
        out.insert(out.end(), lines.begin(), lines.end());
    }
    std::vector<bool> covered(kDeviceTableSize, false);
    // The reserved word and the device words have been compared above; marking them covered keeps
    // diffUncovered from reporting the same change a second time.
    std::fill(covered.begin(), covered.begin() + 4 + 2 * codes::kAddressingIndexes, true);
    diffUncovered(out, prefix, a, b, covered);
    return out;
}

// With `copies` set, the two blocks are taken as the same content written for different
// processors: section addresses may differ then, and so may the checksum, which is computed over
// them. Fields are matched by index, so parameterFields has to return the same layout for both
// blocks.
std::vector<std::string> diffParameterBlocks(ImageBytes a, ImageBytes b, bool copies) {
    std::vector<std::string> out;
    const std::string prefix = "Parameter block: ";
    const std::vector<Field> fa = parameterFields(a);
    const std::vector<Field> fb = parameterFields(b);
    std::vector<bool> covered(kParameterBlockSize, false);
    for (std::size_t i = 0; i < fa.size(); ++i) {
        // Done before the skips below, so a field left out on purpose does not reappear as
        // reserved bytes at the end.
        std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(fa[i].offset), fa[i].width, true);
        if (copies && (fa[i].checksum || isSectionAddress(fa[i].offset))) {
            continue;
        }
        // A checksum follows every other byte: it counts only when it is wrong on one side.
        const bool bothCorrect = fa[i].checksum && fa[i].value.ends_with("(correct)") &&
                                 fb[i].value.ends_with("(correct)");
        // The test relies on the wording parameterFields gives a checksum; if "(correct)" changed
        // there, every changed checksum would be listed as a difference.
        if (bothCorrect) {
            continue;
        }
        if (fa[i].value != fb[i].value) {
            out.push_back(prefix + fa[i].label + ": " + fa[i].value + " -> " + fb[i].value);
        } else if (const ImageBytes ba = a.subspan(fa[i].offset, fa[i].width),
                   bb = b.subspan(fa[i].offset, fa[i].width);
                   !std::equal(ba.begin(), ba.end(), bb.begin(), bb.end())) {
            // Bytes its words do not tell apart (the zero bytes inside a version text).
            out.push_back(prefix + fa[i].label + ": bytes " + bytesText(ba) + " -> " +
                          bytesText(bb));
        }
    }
    diffUncovered(out, prefix, a, b, covered);
    return out;
}

// Both spans must have the full size of `kind`. Lines come out in the order in which the sections
// lie in the image.
std::vector<std::string> diffImages(ImageKind kind, ImageBytes a, ImageBytes b) {
    std::vector<std::string> out;
    auto add = [&out](const std::vector<std::string>& lines) {
        out.insert(out.end(), lines.begin(), lines.end());
    };
    switch (kind) {
    case ImageKind::Bank: {
        const ImageBytes pa = a.subspan(kBankParameterBlock, kParameterBlockSize);
        const ImageBytes pb = b.subspan(kBankParameterBlock, kParameterBlockSize);
        // Each side uses the rule count of its own parameter block, so a rule added on one side
        // shows up against "none".
        add(diffRuleTables(a.subspan(kBankRuleTable, kRuleTableSize),
                           b.subspan(kBankRuleTable, kRuleTableSize),
                           get32(pa, par::kEnabledRuleCount), get32(pb, par::kEnabledRuleCount)));
        add(diffFunctionTables(a.subspan(kBankFunctionTable, kFunctionTableSize),
                               b.subspan(kBankFunctionTable, kFunctionTableSize)));
        add(diffParameterBlocks(pa, pb));
        add(diffDeviceTables(a.subspan(kBankDeviceTable, kDeviceTableSize),
                             b.subspan(kBankDeviceTable, kDeviceTableSize)));
        break;
    }
    case ImageKind::Esp32First:
        add(diffParameterBlocks(a, b));
        break;
    case ImageKind::Esp32Second:
        // This image carries no parameter block, so there is no rule count to pass.
        add(diffRuleTables(a.subspan(kEsp32RuleTable, kRuleTableSize),
                           b.subspan(kEsp32RuleTable, kRuleTableSize), std::nullopt, std::nullopt));
        add(diffFunctionTables(a.subspan(kEsp32FunctionTable, kFunctionTableSize),
                               b.subspan(kEsp32FunctionTable, kFunctionTableSize)));
        add(diffDeviceTables(a.subspan(kEsp32DeviceTable, kDeviceTableSize),
                             b.subspan(kEsp32DeviceTable, kDeviceTableSize)));
        break;
    }
    return out;
}

// A kind that is neither of the first two ends in the last branch, so a new ImageKind needs its
// own branch here and in the functions of the same form below.
const std::optional<ImageBuffer>& ImageSet::of(ImageKind kind) const {
    return kind == ImageKind::Bank         ? bank
           : kind == ImageKind::Esp32First ? esp32First
                                           : esp32Second;
}

std::optional<ImageBuffer>& ImageSet::of(ImageKind kind) {
    return kind == ImageKind::Bank         ? bank
           : kind == ImageKind::Esp32First ? esp32First
                                           : esp32Second;
}

const char* fileNameOf(ImageKind kind) {
    return kind == ImageKind::Bank         ? kBankFile
           : kind == ImageKind::Esp32First ? kEsp32FirstFile
                                           : kEsp32SecondFile;
}

std::size_t imageSizeOf(ImageKind kind) {
    return kind == ImageKind::Bank         ? kBankSize
           : kind == ImageKind::Esp32First ? kEsp32FirstSize
                                           : kEsp32SecondSize;
}

namespace {

// The same documents that sourcesIn names. One added there has to be added here too, or a folder
// holding only that one would not be recognised as a configuration.
const char* const kDocumentFiles[] = {identity::kParGenFile, identity::kDaliAccessFile,
                                      identity::kDali2AccessFile};

} // namespace

// Decides by what lies at `path`: anything but a folder is read as one image, a folder with at
// least one image name in it as a bin folder, and any other folder as a configuration to build.
// Images therefore win over documents in the same folder. The first failure sets `error` and ends
// the read.
ComparableRead readComparable(const std::filesystem::path& path, const lang::StringTable& table,
                              char separator) {
    namespace fs = std::filesystem;
    ComparableRead read;
    auto readImage = [&](const fs::path& file, std::optional<ImageKind> expected) {
        std::string data;
        if (const auto error = util::readFile(file, data)) {
            read.error = util::Failure{lang::fileErrorText(table, *error)};
            return;
        }
        const std::optional<ImageKind> kind = imageKindOfSize(data.size());
        // The size alone tells the kind of a lone file. Inside a bin folder it must also fit the
        // name: a 2048-byte file called bank.bin is refused, although its size is that of another
        // image.
        if (!kind || (expected && kind != expected)) {
            read.error = util::Failure{table.text(lang::added::kNotAnImage) + util::utf8Of(file)};
            return;
        }
        read.images.of(*kind) = ImageBuffer(data.begin(), data.end());
    };
    std::error_code ec;
    // A path that does not exist is no folder either, so it goes to readImage and gets its message
    // from the failed read.
    if (!fs::is_directory(path, ec)) {
        readImage(path, std::nullopt);
        return read;
    }
    bool binFolder = false;
    for (ImageKind kind : kImageKinds) {
        // Looks at the entry itself without following a link, so a link to nowhere counts as
        // present and leads to a read error instead of being passed over.
        if (fs::exists(fs::symlink_status(path / fileNameOf(kind), ec))) {
            binFolder = true;
            readImage(path / fileNameOf(kind), kind);
            if (read.error) {
                return read;
            }
        }
    }
    if (binFolder) {
        read.binFolder = true;
        return read;
    }
    // One whole set, read once under the folder's lock: never half of one a writer replaces.
    SnapshotRead set = readConfiguration(path);
    if (!set.snapshot) {
        read.error = util::Failure{set.message(table)};
        return read;
    }
    // A folder that holds none of the documents is not a configuration of defaults: it is most
    // likely the wrong folder. Anything at a document's name counts, a file that cannot be
    // read too (its build says why).
    const util::HeldDocuments& documents = set.snapshot->documents();
    const bool configuration =
        std::any_of(std::begin(kDocumentFiles), std::end(kDocumentFiles), [&](const char* name) {
            const util::HeldDocuments::Held* held = documents.find(path / name);
            return held != nullptr && (held->bytes || held->error);
        });
    if (!configuration) {
        read.error = util::Failure{
            util::utf8Of(path) +
            " is neither a configuration nor a bin folder: it holds none of ParGen.xml, "
            "DALI_Access.xml, DALI2_Access.xml, bank.bin, bank_ESP32_1.bin and "
            "bank_ESP32_2.bin"};
        return read;
    }
    ImageSources sources = sourcesIn(path);
    // Replaces the default that sourcesIn leaves, so the build uses the separator the caller asked
    // for.
    sources.decimalSeparator = separator;
    ConfigurationImages built;
    // The build is given only paths, so this scope has to be alive while it runs for it to work
    // from the held documents.
    const util::HeldDocumentsScope held(documents);
    if (const auto error = Build_Configuration_Images(sources, built)) {
        read.error = util::Failure{error->message(table)};
        return read;
    }
    // Set after the build has succeeded, so a result with an error is never marked as a
    // configuration.
    read.configuration = true;
    read.snapshot = std::move(set.snapshot);
    read.images.bank = std::move(built.bank);
    read.images.esp32First = std::move(built.esp32First);
    read.images.esp32Second = std::move(built.esp32Second);
    return read;
}

// Keeps the order of kImageKinds, on which diffImageSets relies to meet the bank image first.
std::vector<ImageKind> commonKinds(const ImageSet& a, const ImageSet& b) {
    std::vector<ImageKind> kinds;
    for (ImageKind kind : kImageKinds) {
        if (a.of(kind) && b.of(kind)) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

// The ESP32 images repeat content of the bank image, so one change would be listed twice. Lines
// the bank has already given are dropped; what remains gets the file name in front, as it shows an
// image that disagrees with the bank. Without a bank on both sides, lines are passed on unchanged.
std::vector<std::string> diffImageSets(const ImageSet& a, const ImageSet& b) {
    const std::vector<ImageKind> kinds = commonKinds(a, b);
    // Looks at the first kind only, which is enough as long as kImageKinds lists Bank first.
    const bool withBank = !kinds.empty() && kinds.front() == ImageKind::Bank;
    std::vector<std::string> out;
    std::vector<std::string> bankLines;
    for (ImageKind kind : kinds) {
        const std::vector<std::string> lines = diffImages(kind, *a.of(kind), *b.of(kind));
        if (kind == ImageKind::Bank) {
            bankLines = lines;
            out.insert(out.end(), lines.begin(), lines.end());
            continue;
        }
        for (const std::string& l : lines) {
            if (!withBank) {
                // Compared as whole text, so a change is dropped only when both images word it
                // identically, old and new value included.
                out.push_back(l);
            } else if (std::find(bankLines.begin(), bankLines.end(), l) == bankLines.end()) {
                out.push_back(std::string(fileNameOf(kind)) + ": " + l);
            }
        }
    }
    return out;
}

// Only a bin folder can miss an image; a lone file or a built configuration is never reported. Two
// bin folders that lack the same image give two lines, one for each.
std::vector<std::string> missingImages(const ComparableRead& a, const std::string& nameA,
                                       const ComparableRead& b, const std::string& nameB) {
    std::vector<std::string> out;
    for (ImageKind kind : kImageKinds) {
        for (const auto& [side, name, other] :
             {std::tuple{&a, &nameA, &b}, std::tuple{&b, &nameB, &a}}) {
            // A folder or configuration on the other side calls for the full set, a lone file only
            // for its own kind. Example: a bin folder with just bank.bin, compared with a single
            // bank_ESP32_1.bin, is said to miss that image but not bank_ESP32_2.bin.
            const bool expected =
                other->binFolder || other->configuration || other->images.of(kind).has_value();
            if (side->binFolder && !side->images.of(kind) && expected) {
                out.push_back(std::string(fileNameOf(kind)) + ": missing from " + *name);
            }
        }
    }
    return out;
}

} // namespace image
