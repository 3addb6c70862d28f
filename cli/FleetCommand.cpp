#include "Commands.h"
#include "FleetProgress.h"
#include "GatewayCheck.h"

#include "fleet/FleetFile.h"
#include "fleet/FleetRun.h"
#include "lang/StringTable.h"
#include "platform/AtomicFile.h"

#include <ctime>
#include <iostream>
#include <map>
#include <unistd.h>

namespace cli {

namespace {

constexpr int kAllUpdated = 0;
constexpr int kNotAllUpdated = 1;
constexpr int kNothingSent = 2;

int usageProblem(const std::string& problem) {
    std::cerr << "tessaron-cli fleet: " << problem
              << "\nUsage: tessaron-cli fleet FLEET.csv [--parallel N] [--report FILE.csv] "
                 "[--port N] [--master DIR]\n";
    return kNothingSent;
}

// fleet-report-2026-12-21-171655.csv beside the fleet file.
std::filesystem::path defaultReport(const std::filesystem::path& fleetFile) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "fleet-report-%Y-%m-%d-%H%M%S.csv", &local);
    return fleetFile.parent_path() / name;
}

// 1 to kMaxParallel; nullopt for anything else.
std::optional<int> parseParallel(const std::string& text) {
    const auto value = update::parsePort(text); // decimal digits, 1 and up
    if (!value || *value > fleet::kMaxParallel) {
        return std::nullopt;
    }
    return *value;
}

} // namespace

int fleetCommand(const std::vector<std::string>& args) {
    fleet::Workspace workspace;
    workspace.masterDir = defaultMasterDir();
    std::filesystem::path fleetFile;
    std::filesystem::path reportFile;
    int parallel = fleet::kDefaultParallel;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string problem;
        if (sharedOption(args, i, workspace, problem)) {
            if (!problem.empty()) {
                return usageProblem(problem);
            }
        } else if (args[i] == "--parallel" && i + 1 < args.size()) {
            const auto n = parseParallel(args[++i]);
            if (!n) {
                return usageProblem("--parallel takes a number from 1 to " +
                                    std::to_string(fleet::kMaxParallel));
            }
            parallel = *n;
        } else if (args[i] == "--report" && i + 1 < args.size() && !args[i + 1].empty()) {
            reportFile = args[++i];
        } else if (args[i].rfind("--", 0) == 0 || !fleetFile.empty()) {
            return usageProblem("unexpected argument " + fleet::printableText(args[i], 80));
        } else {
            fleetFile = args[i];
        }
    }
    if (fleetFile.empty()) {
        return usageProblem("give the fleet file");
    }
    if (reportFile.empty()) {
        reportFile = defaultReport(fleetFile);
    }
    const std::atomic<bool>* stop = stopOnSignals();

    // The whole fleet is checked before anything is sent.
    lang::StringTable table;
    table.Fill_English_Table();
    const fleet::FleetFile file = fleet::readFleetFile(fleetFile);
    std::vector<fleet::FleetProblem> problems = file.problems;
    std::vector<fleet::FleetGateway> gateways;
    std::map<platform::Ipv4Address, int> lineOfAddress;
    for (const fleet::FleetLine& line : file.lines) {
        const CheckedGateway checked = checkGateway(
            table, {line.configDir, line.address, line.option, line.readBack}, workspace);
        for (const std::string& problem : checked.problems) {
            problems.push_back({line.lineNumber, line.configuration + ": " + problem});
        }
        if (!checked.gateway.address.empty()) {
            const auto [seen, fresh] = lineOfAddress.emplace(checked.device, line.lineNumber);
            if (!fresh) {
                problems.push_back({line.lineNumber, "the address " + checked.gateway.address +
                                                         " is also on line " +
                                                         std::to_string(seen->second)});
            }
        }
        gateways.push_back({line.configuration, checked.gateway.address, checked.job, {}});
    }
    if (!problems.empty()) {
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto& a, const auto& b) { return a.lineNumber < b.lineNumber; });
        for (const fleet::FleetProblem& problem : problems) {
            std::cerr << fleetFile.string() << ": " << fleet::problemText(problem) << '\n';
        }
        std::cerr << "Nothing sent: " << problems.size()
                  << (problems.size() == 1 ? " problem" : " problems") << " in the fleet\n";
        return kNothingSent;
    }

    // The images of every configuration, once each, as "Update Device UDP" writes them.
    std::map<std::filesystem::path, std::optional<std::string>> images;
    for (std::size_t i = 0; i < gateways.size(); ++i) {
        const std::filesystem::path& dir = file.lines[i].configDir;
        std::error_code ec;
        const std::filesystem::path key = std::filesystem::weakly_canonical(dir, ec);
        auto found = images.find(key);
        if (found == images.end()) {
            found = images.emplace(key, writeImages(table, dir)).first;
        }
        gateways[i].refused = found->second;
    }

    std::vector<std::string> names;
    for (const fleet::FleetGateway& gateway : gateways) {
        names.push_back(gateway.configuration + " " + gateway.address);
    }
    std::vector<fleet::GatewayReport> reports;
    {
        FleetProgress shown(stderr, names, ::isatty(STDERR_FILENO) == 1);
        fleet::FleetEvents events;
        events.started = [&](std::size_t i) { shown.started(i); };
        events.progress = [&](std::size_t i, std::uint64_t done, std::uint64_t total) {
            shown.progress(i, done, total);
        };
        events.finished = [&](std::size_t i, const fleet::GatewayReport& report) {
            shown.finished(i, report);
        };
        reports = fleet::runFleet(gateways, parallel, events, stop);
    }
    if (stop->load()) {
        std::cerr << "Stopped: no further gateway was started, the running ones were "
                     "cancelled\n";
    }

    int updated = 0;
    for (const fleet::GatewayReport& report : reports) {
        updated += report.result == fleet::GatewayResult::Updated ? 1 : 0;
    }
    int status = updated == static_cast<int>(gateways.size()) ? kAllUpdated : kNotAllUpdated;
    std::string error;
    if (platform::writeFileAtomic(
            reportFile, fleet::reportDocument(gateways, reports, file.separator), error)) {
        std::cerr << "Report: " << reportFile.string() << '\n';
    } else {
        std::cerr << "The report could not be written: " << reportFile.string() << ": " << error
                  << '\n';
        status = kNotAllUpdated;
    }
    std::cout << updated << " of " << gateways.size() << " gateways updated\n";
    return status;
}

} // namespace cli
