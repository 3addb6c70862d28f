#include "Commands.h"
#include "FleetProgress.h"
#include "GatewayCheck.h"
#include "Output.h"
#include "util/Convert.h"

#include "fleet/FleetFile.h"
#include "fleet/FleetRun.h"
#include "lang/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/Console.h"
#include "platform/LocalTime.h"

#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace cli {

namespace {

constexpr int kAllUpdated = 0;
constexpr int kNotAllUpdated = 1;
constexpr int kNothingSent = 2;

int usageProblem(const std::string& problem) {
    cli::err() << "tessaron-cli fleet: " << problem
               << "\nUsage: tessaron-cli fleet FLEET.csv [--parallel N] [--report FILE.csv] "
                  "[--port N] [--master DIR]\n";
    return kNothingSent;
}

// fleet-report-2026-12-21-171655.csv beside the fleet file.
std::filesystem::path defaultReport(const std::filesystem::path& fleetFile) {
    const std::time_t now = std::time(nullptr);
    std::tm local = platform::localTime(now);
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

// Every line checked, `parallel` at a time (the checks only read).
std::vector<CheckedGateway> checkAll(const lang::StringTable& table,
                                     const std::vector<fleet::FleetLine>& lines,
                                     const fleet::Workspace& workspace, int parallel) {
    std::vector<CheckedGateway> out(lines.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < lines.size();) {
            const fleet::FleetLine& line = lines[i];
            out[i] = checkGateway(table, {line.configDir, line.address, line.option, line.readBack},
                                  workspace);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min<std::size_t>(lines.size(), parallel); ++t) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& t : threads) {
        t.join();
    }
    return out;
}

struct ImagesOnce {
    std::once_flag flag;
    std::optional<std::string> problem;
};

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
            return usageProblem("unexpected argument " + util::printable(args[i], 80));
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
    const std::vector<CheckedGateway> checked = checkAll(table, file.lines, workspace, parallel);
    std::vector<fleet::FleetProblem> problems = file.problems;
    std::vector<fleet::FleetGateway> gateways;
    std::map<platform::Ipv4Address, int> lineOfAddress;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const fleet::FleetLine& line = file.lines[i];
        for (const std::string& problem : checked[i].problems) {
            problems.push_back({line.lineNumber, line.configuration + ": " + problem});
        }
        if (!checked[i].gateway.address.empty()) {
            const auto [seen, fresh] = lineOfAddress.emplace(checked[i].device, line.lineNumber);
            if (!fresh) {
                problems.push_back({line.lineNumber, "the address " + checked[i].gateway.address +
                                                         " is also on line " +
                                                         std::to_string(seen->second)});
            }
        }
        gateways.push_back({line.configuration, checked[i].gateway.address, checked[i].job, {}});
    }
    if (!problems.empty()) {
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto& a, const auto& b) { return a.lineNumber < b.lineNumber; });
        for (const fleet::FleetProblem& problem : problems) {
            cli::err() << fleetFile.string() << ": " << fleet::problemText(problem) << '\n';
        }
        cli::err() << "Nothing sent: " << problems.size()
                   << (problems.size() == 1 ? " problem" : " problems") << " in the fleet\n";
        return kNothingSent;
    }

    // Each gateway's thread writes its configuration's images, as "Update Device UDP" does,
    // before its transfer; a configuration named on several lines is written once.
    std::map<std::filesystem::path, ImagesOnce> images;
    for (std::size_t i = 0; i < gateways.size(); ++i) {
        const std::filesystem::path& dir = file.lines[i].configDir;
        std::error_code ec;
        ImagesOnce& once = images[std::filesystem::weakly_canonical(dir, ec)];
        gateways[i].prepare = [&table, &once, dir] {
            std::call_once(once.flag, [&] { once.problem = writeImages(table, dir); });
            return once.problem;
        };
    }

    std::vector<std::string> names;
    for (const fleet::FleetGateway& gateway : gateways) {
        names.push_back(gateway.configuration + " " + gateway.address);
    }
    std::vector<fleet::GatewayReport> reports;
    {
        FleetProgress shown(stderr, names, platform::isTerminal(stderr));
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
        cli::err() << "Stopped: no further gateway was started, the running ones were "
                      "cancelled\n";
    }

    int updated = 0;
    for (const fleet::GatewayReport& report : reports) {
        updated += report.result == fleet::GatewayResult::Updated ? 1 : 0;
    }
    int status = updated == static_cast<int>(gateways.size()) ? kAllUpdated : kNotAllUpdated;
    if (const auto error = platform::writeFileAtomic(
            reportFile, fleet::reportDocument(gateways, reports, file.separator))) {
        cli::err() << "The report could not be written: " << reportFile.string() << ": "
                   << error->reason << '\n';
        status = kNotAllUpdated;
    } else {
        cli::err() << "Report: " << reportFile.string() << '\n';
    }
    cli::out() << updated << " of " << gateways.size() << " gateways updated\n";
    return status;
}

} // namespace cli
