// The fleet file as tessaron-cli fleet reads it: any bytes give gateways and problems, never a
// crash; every gateway names its configuration and holds only printable text, every problem
// names a line of the file, and the report of the gateways has one row per gateway.
#include "FuzzSupport.h"
#include "util/Convert.h"

#include "fleet/FleetFile.h"
#include "fleet/FleetRun.h"
#include "fleet/GatewayTransfer.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(fuzz::bytes(data, size));
    const fleet::FleetFile file = fleet::parseFleet(bytes, "/site");
    const int lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    std::vector<fleet::FleetGateway> gateways;
    for (const fleet::FleetLine& line : file.lines) {
        fuzz::require(!line.configuration.empty(), "a gateway names its configuration");
        fuzz::require(line.lineNumber >= 1 && line.lineNumber <= lines, "a gateway's line");
        for (const std::string* text :
             {&line.configuration, &line.address, &line.option, &line.readBack}) {
            std::string tabless = *text;
            std::replace(tabless.begin(), tabless.end(), '\t', ' ');
            fuzz::require(util::printable(tabless, tabless.size() + 1) == tabless,
                          "a field is printable text");
        }
        gateways.push_back({line.configuration, line.address, {}});
    }
    for (const fleet::FleetProblem& problem : file.problems) {
        fuzz::require(problem.lineNumber >= 0 && problem.lineNumber <= lines, "a problem's line");
        fuzz::require(!fleet::problemText(problem).empty(), "a problem has words");
    }
    fuzz::require(!file.problems.empty() || !file.lines.empty(), "gateways or a problem");
    const std::vector<fleet::GatewayReport> reports(gateways.size());
    const std::string report = fleet::reportDocument(gateways, reports, file.separator);
    fuzz::require(std::count(report.begin(), report.end(), '\n') ==
                      static_cast<std::ptrdiff_t>(gateways.size()) + 1,
                  "one report row per gateway");
    return 0;
}
