/*
 * Sends one configuration to one gateway and returns the exit status. updateCommand gathers the
 * arguments into a request and a workspace, checkGateway turns these into a job and a snapshot,
 * writeImages writes the images, and transferJob does the sending, reporting through callbacks.
 * Whatever stops the command before the transfer ends in kNothingSent; from then on the outcome's
 * status decides.
 */
#include "Commands.h"
#include "GatewayCheck.h"
#include "Output.h"
#include "util/Convert.h"

#include "fleet/GatewayTransfer.h"
#include "lang/StringTable.h"
#include "util/Utf8Path.h"

#include <mutex>

namespace cli {

namespace {

constexpr int kUpdated = 0;
constexpr int kDeviceFailed = 1;
constexpr int kNothingSent = 2;

// Returns the exit status, so that a caller can report and leave in one statement.
int usageProblem(const std::string& problem) {
    cli::err() << "tessaron-cli update: " << problem
               << "\nUsage: tessaron-cli update CONFIG_DIR [ADDRESS] "
                  "[--option configuration|firmware|all] [--no-read-back] [--port N] "
                  "[--master DIR]\n";
    return kNothingSent;
}

} // namespace

int updateCommand(const std::vector<std::string>& args) {
    GatewayRequest request;
    fleet::Workspace workspace;
    workspace.masterDir = defaultMasterDir();
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string problem;
        // True means the word was a shared option, even if its use was wrong; problem then holds
        // the reason. It is declared inside the loop so that each word starts with an empty one.
        if (sharedOption(args, i, workspace, problem)) {
            if (!problem.empty()) {
                return usageProblem(problem);
            }
        } else if (args[i] == "--option" && i + 1 < args.size()) {
            request.option = args[++i];
            if (request.option.empty()) {
                return usageProblem("--option takes configuration, firmware or all");
            }
        } else if (args[i] == "--no-read-back") {
            request.readBack = "0";
        } else if (args[i].rfind("--", 0) == 0) {
            return usageProblem("unknown option " + util::printable(args[i], 80));
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty() || positional.size() > 2) {
        return usageProblem("give the configuration folder and, optionally, the address");
    }
    request.configDir = util::pathFromUtf8(positional[0]);
    if (positional.size() == 2) {
        request.address = positional[1];
        // An address left out keeps the request's default. One given but empty, as from an unset
        // shell variable in quotes, is refused and not taken as left out.
        if (request.address.empty()) {
            return usageProblem("the address is empty");
        }
    }
    const std::atomic<bool>* stop = stopOnSignals();

    lang::StringTable table;
    table.Fill_English_Table();
    const CheckedGateway checked = checkGateway(table, request, workspace);
    if (!checked.problems.empty()) {
        for (const std::string& problem : checked.problems) {
            cli::err() << "Nothing sent: " << problem << '\n';
        }
        return kNothingSent;
    }
    // Uses the snapshot that checkGateway handed back, so the images are made from the set that
    // was checked. checked still owns it.
    if (const auto problem = writeImages(table, request.configDir, checked.snapshot.get())) {
        cli::err() << "Nothing sent: " << problem->reason << '\n';
        return kNothingSent;
    }

    // Guards shownQuarter and keeps lines whole if the callbacks run on different threads. They
    // hold references to these locals, so none may be called after this function returns.
    std::mutex mutex;
    int shownQuarter = -1;
    fleet::TransferEvents events;
    events.progress = [&](std::uint64_t done, std::uint64_t total) {
        // Whole-number division rounds down: 300 of 1000 gives 1, shown as 25 %. A total of 0
        // counts as complete, which also avoids dividing by zero. As shownQuarter starts at -1,
        // the first call prints even at 0 %.
        const int quarter = total ? static_cast<int>(done * 4 / total) : 4;
        std::lock_guard<std::mutex> lock(mutex);
        if (quarter != shownQuarter) {
            shownQuarter = quarter;
            cli::err() << checked.gateway.address << ": " << quarter * 25 << " %\n";
        }
    };
    events.log = [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        cli::err() << line << '\n';
    };
    events.operation = [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        // Unlike progress and log, these lines go to standard output, which is kept until
        // finishOutput, so they appear after the messages on standard error.
        cli::out() << line << '\n';
    };
    const fleet::TransferOutcome outcome = fleet::transferJob(checked.job, events, stop);
    switch (outcome.status) {
    case fleet::TransferOutcome::Status::Done:
        return kUpdated;
    case fleet::TransferOutcome::Status::Unusable:
        cli::err() << "Nothing sent: " << outcome.reason << '\n';
        return kNothingSent;
    // Leaves the switch for the message below; the other two cases return by themselves.
    case fleet::TransferOutcome::Status::Failed:
        break;
    }
    cli::err() << "Not updated: " << checked.gateway.address << ": " << outcome.reason << '\n';
    return kDeviceFailed;
}

} // namespace cli
