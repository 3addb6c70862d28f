#pragma once

#include "support/RunProgram.h"

#include <cctype>
#include <filesystem>
#include <string>

namespace testing_support {

// The text of the PDF file `pdf` as pdftotext reads it, in reading order, pages apart by form
// feeds.
inline ProgramRun pdfText(const std::filesystem::path& pdf) {
    return runProgram("/usr/bin/pdftotext", {"-raw", pdf.string(), "-"});
}

// Whitespace runs as one blank: a PDF's text breaks lines where the page does.
inline std::string squeezed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace testing_support
