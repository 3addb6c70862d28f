#include "Commands.h"
#include "Output.h"

#include "lang/LanguageCheck.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

namespace cli {

int langCheckCommand(const std::string& file) {
    const lang::LanguageCheck check = lang::checkLanguageFile(util::pathFromUtf8(file));
    if (check.error) {
        cli::err() << util::printable(file, util::kPrintableOutputMax)
                   << ": cannot be read: " << check.error->reason << "\n";
        return 2;
    }
    const std::string out = lang::languageTemplate(check.table);
    // whether it reached standard output is checked on the way out (see Output.h)
    cli::out().write(out.data(), static_cast<std::streamsize>(out.size()));
    for (const lang::LanguageProblem& p : check.problems) {
        cli::err() << util::printable(file, util::kPrintableOutputMax) << ":" << p.line << ": "
                   << util::printableLines(p.text) << "\n";
    }
    return check.problems.empty() ? 0 : 1;
}

} // namespace cli
