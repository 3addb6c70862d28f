/*
 * Plans an update job, runs the plan through the updater and folds the events of its operations
 * into one progress count and one outcome. The callbacks given to runPlan write to locals of
 * transferJob, so they must not be called after it returns. A mutex guards those locals, but the
 * caller's events are called outside it; a caller that needs them one at a time has to lock for
 * itself, as runFleet does.
 */
#include "fleet/GatewayTransfer.h"

#include "util/Convert.h"

#include "updater/UpdateRun.h"
#include "util/Printable.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace fleet {

namespace {

// A read-back moves the same bytes again, so a file of 1000 bytes counts 2000 with it.
std::uint64_t operationTotal(const updater::PlannedOperation& op) {
    return op.readBack ? op.size * 2 : op.size;
}

} // namespace

TransferOutcome transferJob(const update::UpdateJob& job, const TransferEvents& events,
                            const std::atomic<bool>* cancel) {
    TransferOutcome outcome;
    std::vector<updater::PlannedOperation> plan;
    if (const auto fault = updater::planJob(job, updater::ListChoice::Both, plan)) {
        outcome.status = TransferOutcome::Status::Unusable;
        outcome.reason = util::printable(fault->reason, 400);
        return outcome;
    }
    // Where each operation's share of the whole begins.
    std::vector<std::uint64_t> before;
    std::uint64_t total = 0;
    // Sizes of 100 with read-back and 50 without give `before` = 0, 200 and a total of 250.
    for (const auto& op : plan) {
        before.push_back(total);
        total += operationTotal(op);
    }
    std::vector<std::uint64_t> written(plan.size(), 0);
    std::mutex mutex;

    updater::RunEvents run;
    run.progress = [&](std::size_t i, std::uint64_t done, std::uint64_t) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // `done` runs on into the read-back, so it is capped at the file size: at 1500 of a
            // 1000-byte file, 1000 are written. The max keeps the count from falling if `done`
            // does.
            written[i] = std::max(written[i], std::min(done, plan[i].size));
        }
        if (events.progress) {
            events.progress(before[i] + std::min(done, operationTotal(plan[i])), total);
        }
    };
    run.log = [&](const std::string& text) {
        if (events.log) {
            events.log(util::printable(text, 400));
        }
    };
    run.refused = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        outcome.refused = true;
        // This replaces any reason already set, while `finished` only fills an empty one, so a
        // refusal wins in either order.
        outcome.reason = util::printable(text, 400);
    };
    std::string warnings;
    run.finished = [&](std::size_t i, const updater::OperationOutcome& o) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!o.warning.empty()) {
                warnings += (warnings.empty() ? "warning: " : "; ") + plan[i].list + " " +
                            std::to_string(plan[i].number) + " (" + plan[i].remoteName +
                            "): " + o.warning;
            }
            if (o.ok) {
                // A successful operation counts in full, even if its last progress call fell short
                // of the size.
                written[i] = plan[i].size;
            }
            // The first failure is kept; later ones do not replace it.
            if (!o.ok && outcome.reason.empty()) {
                outcome.reason =
                    util::printable(plan[i].list + " " + std::to_string(plan[i].number) + " (" +
                                    plan[i].remoteName + "): " + o.text);
            }
        }
        if (events.operation) {
            events.operation(util::printable(updater::resultLine(plan[i], o), 400));
        }
    };
    const int status = updater::runPlan(plan, updater::defaultTransferSettings(), run, cancel);
    for (const std::uint64_t bytes : written) {
        outcome.bytesWritten += bytes;
    }
    outcome.status = status == updater::kExitDone ? TransferOutcome::Status::Done
                                                  : TransferOutcome::Status::Failed;
    // Warnings are reported only when the whole job is done; otherwise the reason stays that of
    // the failure. The last progress call brings the count to the total.
    if (outcome.status == TransferOutcome::Status::Done) {
        outcome.reason = util::printable(warnings, 400);
        if (events.progress) {
            events.progress(total, total);
        }
    }
    return outcome;
}

} // namespace fleet
