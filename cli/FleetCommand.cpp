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
#include "platform/OpenFiles.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace cli {

namespace {

// kNothingSent is returned only before runFleet is called; after that the result is one of the
// other two.
constexpr int kAllUpdated = 0;
constexpr int kNotAllUpdated = 1;
constexpr int kNothingSent = 2;

// Returns the status as well, so that a caller can print the problem and leave in one statement.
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
    // The port parser serves here for its number rules; the cap at kMaxParallel then narrows the
    // range.
    const auto value = update::parsePort(text); // decimal digits, 1 and up
    if (!value || *value > fleet::kMaxParallel) {
        return std::nullopt;
    }
    return *value;
}

// Open files a running gateway may hold at once (its socket, the file it sends, its lock), as
// many as a thread writing a configuration's images ahead of its gateway holds (the folder's
// lock, the folders, the image being written), and those the process keeps besides.
constexpr int kFilesPerGateway = 4;
constexpr int kFilesBesides = 32;

std::uint64_t filesNeeded(int parallel) {
    const auto gateways = static_cast<std::uint64_t>(parallel);
    return (gateways + fleet::preparersFor(gateways)) * kFilesPerGateway + kFilesBesides;
}

// The number of gateways at a time the system's limit of open files allows, the process's own
// limit raised towards what `parallel` needs; the limit in force in `limit`.
int parallelTheFilesAllow(int parallel, std::uint64_t& limit) {
    limit = platform::raiseOpenFilesLimit(filesNeeded(parallel));
    int allowed = parallel;
    while (allowed > 0 && filesNeeded(allowed) > limit) {
        --allowed;
    }
    return allowed;
}

// Why the report cannot be written where it is asked for, found before anything is sent: a
// file is written into its folder, as the report's own atomic write will, and removed again.
std::optional<util::Failure> reportRefusal(const std::filesystem::path& report) {
    std::error_code ec;
    const auto status = std::filesystem::status(report, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return util::Failure{"it is not a regular file"};
    }
    const std::filesystem::path folder =
        report.parent_path().empty() ? std::filesystem::path(".") : report.parent_path();
    const std::filesystem::path probe =
        folder / (".fleet-report-check-" + std::to_string(std::random_device{}()));
    if (const auto error = platform::writeFileAtomic(probe, "")) {
        return util::Failure{"its folder " + util::utf8Of(folder) +
                             " cannot take a file: " + error->reason};
    }
    std::filesystem::remove(probe, ec);
    return std::nullopt;
}

// What the fleet keeps of a checked line: no job (it is made again on the gateway's thread),
// no documents and no folder (the line has it), only which set was checked. A fleet of ten
// thousand configurations would otherwise hold all their documents until the last gateway is
// done; the gateway's thread reads its set again and builds only from the very set that was
// checked.
struct CheckedLine {
    std::vector<std::string> problems;
    fleet::Gateway gateway; // configDir left empty: the line's
    platform::Ipv4Address device{};
    std::size_t set = 0; // the configuration's, an index into CheckedFleet::setDigests
};

struct CheckedFleet {
    std::vector<CheckedLine> lines;
    // The digest of each configuration's set as it was checked, one per configuration however
    // many lines name it (empty when it could not be read).
    std::vector<std::string> setDigests;
};

// The set of each configuration, read once however many lines name it: their checks and
// addresses come from those bytes, and its digest tells the set again when the images are
// built. It is let go once its last line is checked, so that the check of a fleet holds the
// documents of the configurations being checked, not of every configuration.
struct SetOnce {
    std::once_flag flag;
    image::SnapshotRead read;
    std::atomic<int> linesToCheck{0};
};

// Every line checked, as many at a time as there are processors (the checks only read and
// compute; more threads would only hold more documents in memory at once).
CheckedFleet checkAll(const lang::StringTable& table, const std::vector<fleet::FleetLine>& lines,
                      const fleet::Workspace& workspace) {
    CheckedFleet out;
    out.lines.resize(lines.size());
    // One set per configuration folder, however the lines spell it.
    std::vector<std::size_t> setOf(lines.size());
    {
        std::map<std::filesystem::path, std::size_t> folders;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::error_code ec;
            setOf[i] = folders
                           .emplace(std::filesystem::weakly_canonical(lines[i].configDir, ec),
                                    folders.size())
                           .first->second;
        }
        out.setDigests.resize(folders.size());
    }
    std::vector<SetOnce> sets(out.setDigests.size());
    for (const std::size_t s : setOf) {
        ++sets[s].linesToCheck;
    }
    // The lines of one configuration are checked one after another, so that its set is let go
    // as soon as it can be, wherever its lines stand in the file.
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return setOf[a] < setOf[b]; });
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k; (k = next++) < order.size();) {
            const std::size_t i = order[k];
            const fleet::FleetLine& line = lines[i];
            SetOnce& set = sets[setOf[i]];
            std::call_once(set.flag, [&] {
                set.read = image::readConfiguration(line.configDir);
                if (set.read.snapshot) {
                    out.setDigests[setOf[i]] = set.read.snapshot->digest();
                }
            });
            CheckedLine& result = out.lines[i];
            result.set = setOf[i];
            if (!set.read.snapshot) {
                result.problems.push_back(set.read.message(table));
            } else {
                CheckedGateway checked =
                    checkGateway(table, {line.configDir, line.address, line.option, line.readBack},
                                 workspace, set.read.snapshot);
                result.problems = std::move(checked.problems);
                result.gateway = std::move(checked.gateway);
                result.gateway.configDir.clear(); // the line's, taken from it again
                result.device = checked.device;
            }
            if (--set.linesToCheck == 0) {
                set.read = {}; // every line of the set is checked
            }
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min(lines.size(), cores); ++t) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& t : threads) {
        t.join();
    }
    return out;
}

// The images of the configuration in `dir`, built from its set read again under the folder's
// lock, when that is the set that was checked (its digest `checked`).
std::optional<util::Failure> writeCheckedImages(const lang::StringTable& table,
                                                const std::filesystem::path& dir,
                                                const std::string& checked) {
    const image::SnapshotRead read = image::readConfiguration(dir);
    if (!read.snapshot) {
        return util::Failure{read.message(table)};
    }
    if (read.snapshot->digest() != checked) {
        return util::Failure{"its documents changed after the fleet was checked; nothing was "
                             "sent to this gateway (run the fleet again to check them)"};
    }
    return writeImages(table, dir, read.snapshot.get());
}

struct ImagesOnce {
    std::once_flag flag;
    std::optional<util::Failure> problem;
};

// What the gateways' jobs are prepared from, shared by all: each gateway's prepare
// names only this and its line, so that a fleet of thousands keeps no captures of its own.
struct Preparation {
    const lang::StringTable& table;
    const fleet::Workspace& workspace;
    const std::vector<fleet::FleetLine>& lines;
    const CheckedFleet& checked;
    std::vector<ImagesOnce> images; // one per configuration, written once

    // Writes the images of line `i`'s configuration (once for all its lines) and makes its job.
    std::optional<util::Failure> prepare(std::size_t i, update::UpdateJob& job) {
        const CheckedLine& line = checked.lines[i];
        const std::filesystem::path& dir = lines[i].configDir;
        ImagesOnce& once = images[line.set];
        std::call_once(once.flag, [&] {
            once.problem = writeCheckedImages(table, dir, checked.setDigests[line.set]);
        });
        if (!once.problem) {
            fleet::Gateway gateway = line.gateway;
            gateway.configDir = dir;
            job = fleet::gatewayJob(gateway, workspace);
        }
        return once.problem;
    }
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
            reportFile = util::pathFromUtf8(args[++i]);
        } else if (args[i].rfind("--", 0) == 0 || !fleetFile.empty()) {
            return usageProblem("unexpected argument " + util::printable(args[i], 80));
        } else {
            fleetFile = util::pathFromUtf8(args[i]);
        }
    }
    if (fleetFile.empty()) {
        return usageProblem("give the fleet file");
    }
    if (reportFile.empty()) {
        reportFile = defaultReport(fleetFile);
    }
    std::uint64_t fileLimit = 0;
    if (const int allowed = parallelTheFilesAllow(parallel, fileLimit); allowed < parallel) {
        return usageProblem("--parallel " + std::to_string(parallel) + " needs " +
                            std::to_string(filesNeeded(parallel)) +
                            " open files, the system allows this process " +
                            std::to_string(fileLimit) + " (ulimit -n): at most --parallel " +
                            std::to_string(allowed));
    }
    const std::atomic<bool>* stop = stopOnSignals();

    // The whole fleet is checked before anything is sent, and so is the report's place: a
    // report lost after every gateway was written would leave no record of the run.
    lang::StringTable table;
    table.Fill_English_Table();
    const fleet::FleetFile file = fleet::readFleetFile(fleetFile);
    std::vector<fleet::FleetProblem> problems = file.problems;
    if (const auto refused = reportRefusal(reportFile)) {
        problems.push_back({0, "the report " + util::utf8Of(reportFile) +
                                   " cannot be written: " + refused->reason});
    }
    const CheckedFleet checked = checkAll(table, file.lines, workspace);
    std::vector<fleet::FleetGateway> gateways;
    gateways.reserve(checked.lines.size());
    std::map<platform::Ipv4Address, int> lineOfAddress;
    for (std::size_t i = 0; i < checked.lines.size(); ++i) {
        const fleet::FleetLine& line = file.lines[i];
        const CheckedLine& result = checked.lines[i];
        for (const std::string& problem : result.problems) {
            problems.push_back({line.lineNumber, line.configuration + ": " + problem});
        }
        if (!result.gateway.address.empty()) {
            const auto [seen, fresh] = lineOfAddress.emplace(result.device, line.lineNumber);
            if (!fresh) {
                problems.push_back({line.lineNumber, "the address " + result.gateway.address +
                                                         " is also on line " +
                                                         std::to_string(seen->second)});
            }
        }
        gateways.push_back({line.configuration, result.gateway.address, {}});
    }
    if (!problems.empty()) {
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto& a, const auto& b) { return a.lineNumber < b.lineNumber; });
        for (const fleet::FleetProblem& problem : problems) {
            cli::err() << util::utf8Of(fleetFile) << ": " << fleet::problemText(problem) << '\n';
        }
        cli::err() << "Nothing sent: " << problems.size()
                   << (problems.size() == 1 ? " problem" : " problems") << " in the fleet\n";
        return kNothingSent;
    }

    // Each gateway's configuration's images are written, as "Update Device UDP" does, before
    // its transfer (ahead of it, while the gateways before it run); a configuration named on
    // several lines is written once.
    Preparation preparation{table, workspace, file.lines, checked,
                            std::vector<ImagesOnce>(checked.setDigests.size())};
    for (std::size_t i = 0; i < gateways.size(); ++i) {
        gateways[i].prepare = [&preparation, i](update::UpdateJob& job) {
            return preparation.prepare(i, job);
        };
    }

    std::vector<std::string> names;
    names.reserve(gateways.size());
    for (const fleet::FleetGateway& gateway : gateways) {
        names.push_back(gateway.configuration + " " + gateway.address);
    }
    std::vector<fleet::GatewayReport> reports;
    {
        FleetProgress shown(stderr, std::move(names), platform::isTerminal(stderr));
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
        cli::err() << "The report could not be written: " << util::utf8Of(reportFile) << ": "
                   << error->reason << '\n';
        status = kNotAllUpdated;
    } else {
        cli::err() << "Report: " << util::utf8Of(reportFile) << '\n';
    }
    cli::out() << updated << " of " << gateways.size() << " gateways updated\n";
    return status;
}

} // namespace cli
