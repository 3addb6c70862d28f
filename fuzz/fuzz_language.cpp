// Language files: any file loads into a table of 2800 texts, and the texts it changed, written
// as a language file, load back to the same table (write -> read -> write gives the same
// bytes).
#include "FuzzSupport.h"

#include "lang/StringTable.h"

namespace {

const lang::StringTable& english() {
    static const lang::StringTable table = [] {
        lang::StringTable t;
        t.Fill_English_Table();
        return t;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lang::StringTable table = english();
    fuzz::require(table.Load_Language_File(fuzz::asFile(fuzz::bytes(data, size), "Fuzz.lng")),
                  "a regular file loads");
    fuzz::require(table.size() == lang::String_Count, "the table keeps its size");
    const std::string written = lang::languageTemplate(table, &english());

    lang::StringTable again = english();
    fuzz::require(again.Load_Language_File(fuzz::asFile(written, "Fuzz.lng")),
                  "a written file loads");
    // the same texts differ from English, with the same words
    fuzz::require(lang::languageTemplate(again, &english()) == written, "write -> read -> write");
    return 0;
}
