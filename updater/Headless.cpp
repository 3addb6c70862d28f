/*
 * Turns the command line into an update run that needs no window and reports through text streams
 * and an exit status. parseArguments fills the arguments or ends the program early; headlessMain
 * then has prepareJob find the job file, lock it, load it and plan it, and passes the plan to
 * runHeadless. The lock has to come before the load, and the prepared job has to outlive the run,
 * because it owns the lock. Standard output carries the result lines and a failure to write them
 * changes the exit status, while progress, log and warnings go to standard error.
 */
#include "Headless.h"

#include "lang/AddedTexts.h"
#include "lang/LockText.h"
#include "lang/StringTable.h"
#include "platform/Console.h"
#include "platform/Process.h"
#include "update/UpdateJob.h"
#include "util/Convert.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace updater {

namespace {

// Set by an interrupt or a request to terminate: the transfer stops and tells the device.
std::atomic<bool> g_cancel{false};

constexpr const char* kUsageLine =
    "Usage: Ethernet_Update [--job FILE] [--list main|esp32|both] [--headless]\n";

// What --help prints: the options and the exit statuses.
constexpr const char* kHelp =
    "Writes the files of an update job into the gateway.\n"
    "  --job FILE        the job (default: Ethernet_Update.xml beside the program)\n"
    "  --list LIST       main, esp32 or both (default) of the job's operation lists\n"
    "  --headless        no window: progress and log on standard error, one result line per\n"
    "                    operation on standard output\n"
    "  --help, -h        this text;  --version  the program's name and version\n"
    "Exit status: 0 every operation done (and verified where asked), 1 one failed or the\n"
    "update was cancelled, 2 the job cannot be used (nothing sent), 3 another program works on\n"
    "the device or writes the job (nothing sent).\n";

// A bad command line ends with the same status as a job that cannot be used, since nothing has
// been sent in either case.
int usage(const char* problem) {
    std::cerr << "Ethernet_Update: " << problem << '\n'
              << kUsageLine << "(see Ethernet_Update --help)\n";
    return kExitUnusable;
}

// Writes `text` on standard output: 0 when it got there, 1 (with the reason on standard error)
// when it did not, as for any other output.
int printed(const std::string& text) {
    // The flush comes before the stream is tested, because buffered text could otherwise fail to
    // be written after the check had passed.
    std::cout << text << std::flush;
    if (!std::cout) {
        std::cerr << "Ethernet_Update: the standard output could not be written\n";
        return kExitFailed;
    }
    return kExitDone;
}

// Flushes standard output and keeps in `error` the first reason something written to it did
// not reach it: a later flush of an empty buffer succeeds even after a lost line.
void flushOut(int& error) {
    if (std::fflush(stdout) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    // The stream's error flag stays set after an earlier failed write, so this catches a loss that
    // the flush did not report. The flag carries no reason, hence the general EIO.
    if (std::ferror(stdout) && error == 0) {
        error = EIO;
    }
}

} // namespace

util::Expected<platform::OwnerLock> lockJob(const std::filesystem::path& jobFile) {
    constexpr int kTries = 200;
    constexpr auto kPause = std::chrono::milliseconds(10);
    for (int i = 0;; ++i) {
        platform::LockAttempt attempt =
            platform::lockUpdateJob(jobFile, platform::JobLock::Run, platform::LockMode::Shared);
        if (!attempt.refusal) {
            return std::move(attempt.lock);
        }
        // Only a lock held by someone else is worth waiting for; another kind of refusal returns
        // at once. When i is 199 the 200th attempt has failed and no further pause follows, so the
        // pauses add up to 199 times 10 ms, about two seconds.
        if (attempt.refusal->kind != platform::LockRefusal::Kind::Held || i + 1 >= kTries) {
            lang::StringTable english;
            english.Fill_English_Table();
            return util::Failure{lang::lockRefusalText(
                english, *attempt.refusal, lang::added::kJobBeingWritten, util::utf8Of(jobFile))};
        }
        std::this_thread::sleep_for(kPause);
    }
}

std::optional<int> parseArguments(int argc, char* argv[], UpdaterArguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The value is taken as it stands, even if it looks like an option. As the last argument,
        // --job has no value, fails this test and ends up reported as an unknown argument.
        if (arg == "--job" && i + 1 < argc) {
            arguments.jobFile = util::pathFromUtf8(argv[++i]);
        } else if (arg == "--list" && i + 1 < argc) {
            const auto choice = parseListChoice(argv[++i]);
            if (!choice) {
                return usage("--list takes main, esp32 or both");
            }
            arguments.lists = *choice;
        } else if (arg == "--headless") {
            arguments.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            return printed(std::string(kUsageLine) + kHelp);
        } else if (arg == "--version") {
            return printed(std::string("Ethernet_Update ") + identity::kSwVersion + '\n');
        } else {
            return usage(("unknown argument: " + util::printable(arg, 200)).c_str());
        }
    }
    // No value means carry on. This differs from a status of 0, which ends the program after help
    // or version text.
    return std::nullopt;
}

std::filesystem::path jobFileOf(const UpdaterArguments& arguments, const char* argv0) {
    if (!arguments.jobFile.empty()) {
        return arguments.jobFile;
    }
    std::filesystem::path folder = platform::executableFolder();
    // Without a folder from the platform, the one in argv0 is used, made absolute against the
    // current directory. The error code overload keeps a failure here from throwing.
    if (folder.empty()) {
        std::error_code ec;
        folder = std::filesystem::absolute(util::pathFromUtf8(argv0), ec).parent_path();
    }
    return folder / update::kJobFileName;
}

int runHeadless(const std::vector<PlannedOperation>& plan) {
    // Taken by every callback below: it guards shownTenth, warnings and outError, and keeps lines
    // whole if callbacks arrive from different threads.
    std::mutex mutex;
    int outError = 0;
    // Starting at -1, which no progress value gives, lets the first report of an operation print
    // even at 0 %.
    std::vector<int> shownTenth(plan.size(), -1);
    std::vector<std::string> warnings;
    RunEvents events;
    events.progress = [&](std::size_t i, std::uint64_t done, std::uint64_t total) {
        // Progress is cut down to tenths so that a line appears only when the tenth changes: 370
        // of 1000 bytes gives 3, shown as 30 %, and nothing more is printed until 400. A total of
        // zero counts as complete, which also avoids dividing by zero.
        const int tenth = total ? static_cast<int>(done * 10 / total) : 10;
        std::lock_guard<std::mutex> lock(mutex);
        if (tenth != shownTenth[i]) {
            shownTenth[i] = tenth;
            std::fprintf(stderr, "%s %d %s: %d %%\n", plan[i].list.c_str(), plan[i].number,
                         plan[i].remoteName.c_str(), tenth * 10);
        }
    };
    events.log = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        std::fprintf(stderr, "%s\n", util::printable(text, std::string::npos).c_str());
    };
    events.refused = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        std::fprintf(stderr, "Ethernet_Update: nothing sent: %s\n",
                     util::printable(text, std::string::npos).c_str());
    };
    events.finished = [&](std::size_t i, const OperationOutcome& outcome) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!outcome.warning.empty()) {
            // Kept until the run is over, so that warnings come together at the end instead of
            // among the progress lines.
            warnings.push_back(plan[i].list + " " + std::to_string(plan[i].number) + " (" +
                               plan[i].remoteName + "): " + outcome.warning);
        }
        // Cleared first so that an error number left by an earlier call is not given as the reason
        // for this write failing.
        errno = 0;
        if (std::printf("%s\n", resultLine(plan[i], outcome).c_str()) < 0 && outError == 0) {
            outError = errno != 0 ? errno : EIO;
        }
        flushOut(outError);
    };
    // Set up before the run starts, with the same flag that runPlan receives, so a request to stop
    // reaches the transfer.
    platform::stopOnTermination(&g_cancel);
    const int status = runPlan(plan, defaultTransferSettings(), events, &g_cancel);
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "Ethernet_Update: warning: %s\n",
                     util::printable(warning, std::string::npos).c_str());
    }
    flushOut(outError);
    // Lost result lines outweigh the run's own status: even when every operation succeeded, the
    // caller could not read the results, so the exit status is a failure.
    if (outError != 0) {
        std::fprintf(stderr, "Ethernet_Update: the standard output could not be written: %s\n",
                     std::strerror(outError));
        return kExitFailed;
    }
    return status;
}

PreparedJob prepareJob(const UpdaterArguments& arguments, const char* argv0) {
    PreparedJob prepared;
    const std::filesystem::path jobFile = jobFileOf(arguments, argv0);
    // Stored in the returned object, so the lock passes to the caller together with the job it
    // protects.
    prepared.lock = lockJob(jobFile);
    if (!prepared.lock) {
        prepared.status = kExitInUse;
        prepared.reason = prepared.lock.failure().reason;
        std::cerr << "Ethernet_Update: nothing sent: "
                  << util::printable(prepared.reason, std::string::npos) << '\n';
        return prepared;
    }
    // The planner's reasons come escaped already.
    if (const auto fault = loadAndPlan(jobFile, arguments.lists, prepared.job, prepared.plan)) {
        prepared.status = kExitUnusable;
        prepared.reason = fault->reason;
        std::cerr << "Ethernet_Update: nothing sent: " << prepared.reason << '\n';
    }
    return prepared;
}

int headlessMain(const UpdaterArguments& arguments, const char* argv0) {
    // This local keeps the lock until runHeadless has returned; passing on only the plan would
    // release it before the transfer.
    const PreparedJob prepared = prepareJob(arguments, argv0);
    return prepared.status != 0 ? prepared.status : runHeadless(prepared.plan);
}

} // namespace updater
