#pragma once

// The updater's work without a window: from a checked job to the transfers, one TFTP write
// (and, where asked, a read-back) per operation. See docs/update-protocol.md.

#include "platform/OwnerLock.h"
#include "tftp/TftpClient.h"
#include "update/UpdateJob.h"
#include "util/Document.h"
#include "util/Failure.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace updater {

enum class ListChoice { Main, Esp32, Both };

// "main", "esp32" or "both"; nullopt for anything else.
std::optional<ListChoice> parseListChoice(const std::string& text);

// Exit statuses of the program.
inline constexpr int kExitDone = 0;     // every operation succeeded (verified where asked)
inline constexpr int kExitFailed = 1;   // an operation failed or was cancelled
inline constexpr int kExitUnusable = 2; // the job cannot be used; nothing was sent
inline constexpr int kExitInUse = 3;    // another program works on the device; nothing was sent

// One operation as it will be carried out.
struct PlannedOperation {
    std::string list;           // "main" or "esp32"
    int number = 0;             // 1-based within its list
    std::filesystem::path file; // what is written
    std::string startAddress;   // "0x66000"
    std::string remoteName;     // "main/0x66000"
    std::string host;           // dotted quad
    std::uint16_t port = 0;
    std::uint16_t portSec = 0;
    bool readBack = false;
    std::uint64_t size = 0; // of the file when planned
    // The bytes its start address leaves before the next one of its list in the job; nothing
    // when it is the highest.
    std::optional<std::uint64_t> room;
    tftp::OptionList jobOptions; // the operation's other values, sent with each request
};

// The remote file name: the list and the start address, "main/0x66000".
std::string remoteName(const std::string& list, const std::string& startAddress);

// The values of an operation that travel as extra options: every element but those that say
// where the file goes (address, ports, file name, start address), named in lower case without
// "Ope_", then the job's protection code ("protection") and the list's "address_protection".
tftp::OptionList jobOptions(const update::UpdateJob& job, const update::JobOperation& op,
                            const std::string& listAddressProtection);

// The largest file sent: the bound of every file the program reads.
inline constexpr std::uint64_t kMaxFileBytes = util::kMaxFileSize;

// Reads and checks the job file (the whole document, then the files of the chosen lists) and
// plans the operations. On a fault returns it, naming the element or the file, and leaves
// `plan` empty.
std::optional<util::Failure> loadAndPlan(const std::filesystem::path& jobFile, ListChoice lists,
                                         update::UpdateJob& job,
                                         std::vector<PlannedOperation>& plan);

// The same from a job already read.
std::optional<util::Failure> planJob(const update::UpdateJob& job, ListChoice lists,
                                     std::vector<PlannedOperation>& plan);

// How the transfers are done; the defaults are the program's.
tftp::Settings defaultTransferSettings();

struct OperationOutcome {
    bool ok = false;
    bool cancelled = false;
    bool verified = false;
    std::string text; // "written, verified", or what failed
    // What the device answered that did not fail the operation: an ERROR after the last block
    // of a copy that was read back equal. Printable; empty when there is nothing to say.
    std::string warning;
};

// Callbacks from the transferring thread.
struct RunEvents {
    std::function<void(std::size_t index)> started;
    std::function<void(std::size_t index, std::uint64_t done, std::uint64_t total)> progress;
    std::function<void(std::size_t index, const OperationOutcome&)> finished;
    std::function<void(const std::string&)> log;
    // Nothing was sent: another program works on a device of the plan (the user's text,
    // naming the holder). Without it, the text goes to `log`.
    std::function<void(const std::string&)> refused;
};

// What one run learns from an operation for the next ones to the same device.
struct RunMemory {
    // For a device and its pair of ports ("host port portSec"), the port that answered when
    // the first did not: later operations go there first.
    std::map<std::string, std::uint16_t> answeringPort;
    // For a device, the retransmission floor its transfers proved to need.
    std::map<std::string, int> timeoutFloorMs;
};

// Carries out one operation: reads its file, writes it, and reads it back where asked, or
// where the device did not confirm the end of the write. Reports progress and log lines to
// `events` (not `started` or `finished`: those are the caller's) as operation `index`.
OperationOutcome runOperation(const PlannedOperation& op, std::size_t index,
                              const tftp::Settings& settings, const RunEvents& events,
                              const std::atomic<bool>* cancel, RunMemory& memory);

// The devices a plan writes to, each once, as their locks are keyed: the host and the port its
// operations ask first (the job's boot port).
struct PlanDevice {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const PlanDevice&) const = default;
};
std::vector<PlanDevice> planDevices(const std::vector<PlannedOperation>& plan);

// The device locks of a plan, all of them or none.
struct DeviceLocks {
    std::vector<platform::OwnerLock> locks;
    std::optional<util::Failure> refusal; // the user's text (English), naming the holder
};
DeviceLocks lockDevices(const std::vector<PlanDevice>& devices);

// The name a device lock's refusal gives the device: "192.168.1.10:2008".
std::string deviceName(const PlanDevice& device);

// Carries out the plan in order, stopping at the first operation that fails; the ones not
// reached are reported as not done. The devices are locked from before the first packet to
// after the last; when another program holds one, nothing is sent and `refused` says who.
// Returns kExitDone, kExitFailed or kExitInUse.
int runPlan(const std::vector<PlannedOperation>& plan, const tftp::Settings& settings,
            const RunEvents& events, const std::atomic<bool>* cancel);

// The one-line result of an operation as the headless program prints it, printable
// (util::printable) however the job's paths or the device's texts read.
std::string resultLine(const PlannedOperation& op, const OperationOutcome& outcome);

} // namespace updater
