// DALI2_Access.xml as the DALI Access dialog reads it: any file gives the functions and rules
// or a reason, and the document written from them reads back to the same bytes.
#include "FuzzSupport.h"

#include "dali/DaliDocuments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dali::FunctionTable functions;
    dali::RuleTable rules;
    std::vector<dali::FunctionRow> more;
    if (const auto error = dali::readDali2Access(
            fuzz::asFile(fuzz::bytes(data, size), "DALI2_Access.xml"), functions, rules, more)) {
        fuzz::require(!error->reason.empty(), "an unreadable document has a reason");
        return 0;
    }
    const std::string written = dali::dali2AccessXml(functions, rules, more);
    dali::FunctionTable functionsAgain;
    dali::RuleTable rulesAgain;
    std::vector<dali::FunctionRow> moreAgain;
    fuzz::require(!dali::readDali2Access(fuzz::asFile(written, "DALI2_Access.xml"), functionsAgain,
                                         rulesAgain, moreAgain),
                  "a written document reads");
    fuzz::require(dali::dali2AccessXml(functionsAgain, rulesAgain, moreAgain) == written,
                  "write -> read -> write");
    return 0;
}
