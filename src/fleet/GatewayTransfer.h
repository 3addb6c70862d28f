#pragma once

// One gateway's transfer: the operations of an update job carried out as the updater program
// carries them out (same planning, same TFTP client, same read-back and guarantees). This is
// the one place the fleet and `tessaron-cli update` reach into the updater's run.

#include "update/UpdateJob.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fleet {

struct TransferEvents {
    // Bytes done of the whole job (writes and read-backs) and its total.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // A line of the updater's log.
    std::function<void(const std::string&)> log;
    // The updater's result line of one operation ("OK main 3 ..." / "FAILED ...").
    std::function<void(const std::string&)> operation;
};

struct TransferOutcome {
    enum class Status {
        Done,     // every operation written (and verified where asked)
        Failed,   // the device refused, failed or did not answer; or cancelled
        Unusable, // the job could not be planned: nothing was sent
    };
    Status status = Status::Failed;
    // Failed: nothing was sent, another program works on the device (`reason` names it).
    bool refused = false;
    // Of a failure: which operation and why; when done, what the device answered that did not
    // fail an operation ("warning: ..."), or nothing. Printable.
    std::string reason;
    std::uint64_t bytesWritten = 0; // file bytes the device took (read-backs not counted)
};

// Carries out `job` (both processors' lists). `cancel` stops the running transfer; the device
// gets the ERROR packet.
TransferOutcome transferJob(const update::UpdateJob& job, const TransferEvents& events,
                            const std::atomic<bool>* cancel);

} // namespace fleet
