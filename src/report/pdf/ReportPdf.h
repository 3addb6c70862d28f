#pragma once

#include "report/Report.h"
#include "util/Failure.h"

#include <string>

// The report as PDF, through Qt's own PDF writer: the one part of tessaron-cli that takes in
// Qt (QtGui, no widgets). It needs no display.
namespace report::pdf {

// Makes `pdf` from the report: A4 landscape (the rules take twelve columns), fonts embedded, a
// table that goes on over a page repeats its header row there, pages numbered. Without a
// QGuiApplication it makes one, on the offscreen platform unless QT_QPA_PLATFORM names another.
// The PDF's bytes, or why none was made.
util::Expected<std::string> reportPdf(const Report& report);

// The same, as the PDF module (a library of its own beside tessaron-cli, loaded only when a PDF
// is asked for, so that no other command pays for loading Qt) exports it.
// The entry has C linkage, found by its name, so it gives its outcome through `out`: a C
// function returns no C++ class.
using ReportPdfFn = void (*)(const Report& report, util::Expected<std::string>* out);
inline constexpr const char* kModuleFile = "libtessaron_report_pdf.so";
inline constexpr const char* kModuleEntry = "tessaron_report_pdf";

} // namespace report::pdf
