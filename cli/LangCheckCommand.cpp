#include "Commands.h"

#include "lang/LanguageCheck.h"

#include <cstdio>
#include <iostream>

namespace cli {

int langCheckCommand(const std::string& file) {
    const lang::LanguageCheck check = lang::checkLanguageFile(file);
    if (!check.readable) {
        std::cerr << file << ": cannot be read: " << check.error << "\n";
        return 2;
    }
    const std::string out = lang::languageTemplate(check.table);
    std::fwrite(out.data(), 1, out.size(), stdout);
    const bool written = std::fflush(stdout) == 0;
    for (const lang::LanguageProblem& p : check.problems) {
        std::cerr << file << ":" << p.line << ": " << p.text << "\n";
    }
    return check.problems.empty() && written ? 0 : 1;
}

} // namespace cli
