#pragma once

// Many gateways updated in one process, at most N at a time. A gateway that fails never stops
// the others; a stop request lets no new gateway start and cancels the running transfers.

#include "fleet/GatewayTransfer.h"
#include "update/UpdateJob.h"
#include "util/Failure.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fleet {

inline constexpr int kDefaultParallel = 8;
// A gateway at a time costs a thread, its socket and the file it sends; beyond a few hundred
// the devices' own time (round trips, flash writes) no longer hides the process's work, and
// the system's limit of open files comes near (see docs/updating.md, `tessaron-cli fleet`).
inline constexpr int kMaxParallel = 256;

struct FleetGateway {
    std::string configuration; // as the fleet file names it
    std::string address;
    // Writes the images and makes the job, ahead of the gateway's start while the gateways
    // before it run: on a thread of its own, in the fleet's order, at most `parallel` gateways
    // beyond those started (so that a fleet of thousands holds few jobs). A failure fails the
    // gateway with its reason, and nothing is sent to it. Called from several threads at once,
    // for different gateways.
    std::function<std::optional<util::Failure>(update::UpdateJob& job)> prepare;
};

// Refused: nothing was sent, another program worked on the gateway.
enum class GatewayResult { NotStarted, Updated, Failed, Refused };

// "updated", "failed", "not started", "refused".
const char* resultName(GatewayResult result);

struct GatewayReport {
    GatewayResult result = GatewayResult::NotStarted;
    double seconds = 0; // from its start to its end: its place among the `parallel` held
    std::uint64_t bytesWritten = 0;
    std::string reason; // printable
};

// Called from the gateways' threads, one call at a time.
struct FleetEvents {
    std::function<void(std::size_t index)> started;
    std::function<void(std::size_t index, std::uint64_t done, std::uint64_t total)> progress;
    std::function<void(std::size_t index, const std::string& line)> log;
    std::function<void(std::size_t index, const GatewayReport&)> finished;
};

// The threads that make the jobs ahead of the gateways (FleetGateway::prepare) beside
// `parallel` running: as many as there are processors, at most `parallel`.
std::size_t preparersFor(std::size_t parallel);

// Updates the gateways, at most `parallel` at a time, in the order given. Returns one report
// per gateway, in that order.
std::vector<GatewayReport> runFleet(const std::vector<FleetGateway>& gateways, int parallel,
                                    const FleetEvents& events, const std::atomic<bool>* stop);

// The report: a header, then one row per gateway in order (configuration, address, result,
// seconds, bytes_written, reason), separated by `separator`. Fields are quoted where needed;
// a reason that a spreadsheet would take for a formula is kept as text.
std::string reportDocument(const std::vector<FleetGateway>& gateways,
                           const std::vector<GatewayReport>& reports, char separator);

} // namespace fleet
