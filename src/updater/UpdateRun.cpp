#include "updater/UpdateRun.h"

#include "lang/AddedTexts.h"
#include "lang/LockText.h"
#include "lang/StringTable.h"
#include "platform/Ipv4Address.h"
#include "update/FirmwareFiles.h"
#include "update/UpdateJobReader.h"
#include "util/Convert.h"
#include "util/Document.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace updater {

namespace {

// "Ope_Read_Back" becomes "read_back". Only A to Z are changed, so the result does not depend on
// the locale.
std::string lowerWithoutPrefix(const std::string& name) {
    std::string out = name.rfind("Ope_", 0) == 0 ? name.substr(4) : name;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Reads a regular file of at most kMaxFileBytes whole; false with the reason.
bool readWhole(const std::filesystem::path& path, tftp::Bytes& out, std::string& error) {
    std::string data;
    if (const auto fault = util::readFile(path, data)) {
        error = fault->reason;
        return false;
    }
    out.assign(data.begin(), data.end());
    return true;
}

// How often, and after how long a first pause (doubled each time), a read-back that came back
// shorter than the file is read again.
constexpr int kShortCopyRereads = 4;
// Shifted left by the number of the reread: 100, 200, 400 and 800 ms, so 1.5 s of pauses at most.
constexpr int kShortCopyPauseMs = 100;

bool isShortPrefix(const tftp::Bytes& back, const tftp::Bytes& data) {
    // The size test comes first and also keeps std::equal inside `data`. An empty copy counts as a
    // short prefix; one of full length never does.
    return back.size() < data.size() && std::equal(back.begin(), back.end(), data.begin());
}

// Sleeps in small steps so that Cancel is still seen; false when cancelled.
bool pause(int milliseconds, const std::atomic<bool>* cancel) {
    // Rounds up to whole steps: 100 ms are five sleeps of 20. The flag may be null, which means
    // that nothing can cancel.
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (cancel && cancel->load()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Catches a cancel that came during the last sleep.
    return !(cancel && cancel->load());
}

std::string hexOffset(std::uint64_t v) {
    std::ostringstream s;
    // Decimal first, since std::hex stays in force for the stream once set: 4096 gives "4096
    // (0x1000)".
    s << v << " (0x" << std::hex << std::uppercase << v << ")";
    return s.str();
}

} // namespace

// The match is exact, case included; anything else gives nullopt and is left to the caller to
// report.
std::optional<ListChoice> parseListChoice(const std::string& text) {
    if (text == "main") {
        return ListChoice::Main;
    }
    if (text == "esp32") {
        return ListChoice::Esp32;
    }
    if (text == "both") {
        return ListChoice::Both;
    }
    return std::nullopt;
}

// "main" and "0x66000" give "main/0x66000". Writing and reading images back both build their names
// here, so they cannot drift apart.
std::string remoteName(const std::string& list, const std::string& startAddress) {
    return list + "/" + startAddress;
}

tftp::OptionList jobOptions(const update::UpdateJob& job, const update::JobOperation& op,
                            const std::string& listAddressProtection) {
    tftp::OptionList out;
    for (const update::OperationField& field : update::kOperationFields) {
        const std::string name = field.name;
        // These fields are not sent as options. They say where the transfer goes and what it
        // carries, and planJob puts them into the planned operation instead.
        if (name == "Ope_IP_Address" || name == "Ope_Port" || name == "Ope_Port_Sec" ||
            name == "Ope_FileName" || name == "Ope_Start_Address") {
            continue;
        }
        // Fields marked as internal data are sent only for an operation that has such data.
        if (field.internalData && !op.internalData) {
            continue;
        }
        out.emplace_back(lowerWithoutPrefix(name), op.*field.member);
    }
    // Protection belongs to the whole job and goes with each operation; the address protection is
    // that of the operation's own list.
    out.emplace_back("protection", job.Protection);
    out.emplace_back("address_protection", listAddressProtection);
    return out;
}

std::optional<util::Failure> planJob(const update::UpdateJob& job, ListChoice lists,
                                     std::vector<PlannedOperation>& plan) {
    plan.clear();
    // The reader's own checks of the job's forms, for a job however it was made (built in
    // memory, changed since), so that the values below parse.
    if (const auto fault = update::checkUpdateJob(job)) {
        return util::Failure{fault->message()};
    }
    const update::UpdateJob& checked = job;
    const auto device = platform::parseIpv4(checked.IP_Address_Dev);
    // An empty file, or one that would run into the next address of its list, is never sent.
    const std::vector<update::FileProblem> problems = update::fileProblems(checked, checked);
    std::vector<PlannedOperation> out;
    auto add = [&](const std::string& list, const std::vector<update::JobOperation>& ops,
                   const std::string& addressProtection) -> std::optional<util::Failure> {
        int number = 0;
        for (const update::JobOperation& op : ops) {
            ++number;
            const std::string where = list + " operation " + std::to_string(number);
            // The files of the lists carried out only: an update of one processor does not
            // need the other's files.
            if (auto problem = update::jobFileProblem(op.Ope_FileName)) {
                return util::Failure{update::JobFault{update::JobFault::Kind::FileNotReadable,
                                                      op.Ope_FileName, std::move(problem->reason)}
                                         .message() +
                                     " (" + where + ")"};
            }
            for (const update::FileProblem& problem : problems) {
                if (problem.list == list && problem.number == number) {
                    return util::Failure{problem.message()};
                }
            }
            PlannedOperation p;
            p.list = list;
            p.number = number;
            p.file = util::pathFromUtf8(op.Ope_FileName);
            p.startAddress = op.Ope_Start_Address;
            p.remoteName = remoteName(list, op.Ope_Start_Address);
            const auto own = platform::parseIpv4(op.Ope_IP_Address);
            p.host = platform::formatIpv4(own ? *own : *device);
            p.port = update::parsePort(op.Ope_Port).value_or(0);
            p.portSec = update::parsePort(op.Ope_Port_Sec).value_or(0);
            p.readBack = op.Ope_Read_Back == "1";
            std::error_code ec;
            p.size = std::filesystem::file_size(p.file, ec);
            p.room = update::roomAt(ops, op.Ope_Start_Address);
            p.jobOptions = jobOptions(checked, op, addressProtection);
            out.push_back(std::move(p));
        }
        return std::nullopt;
    };
    if (lists != ListChoice::Esp32) {
        if (auto fault = add("main", checked.Operations, checked.Address_Protection)) {
            return fault;
        }
    }
    if (lists != ListChoice::Main) {
        if (auto fault = add("esp32", checked.ESP32_Operations, checked.ESP32_Address_Protection)) {
            return fault;
        }
    }
    if (out.empty()) {
        return util::Failure{"The job has no operation to carry out"};
    }
    plan = std::move(out);
    return std::nullopt;
}

std::optional<util::Failure> loadAndPlan(const std::filesystem::path& jobFile, ListChoice lists,
                                         update::UpdateJob& job,
                                         std::vector<PlannedOperation>& plan) {
    plan.clear();
    if (const auto fault = update::readUpdateJob(jobFile, job, update::FileCheck::Skip)) {
        return util::Failure{fault->message()};
    }
    return planJob(job, lists, plan);
}

tftp::Settings defaultTransferSettings() {
    // The client's own defaults are the updater's: one set, written down once.
    return tftp::Settings{};
}

namespace {

// `what` is a prefix that brings its own trailing space: "read-back " gives "read-back cancelled",
// an empty one gives the bare reason.
std::string failureText(const tftp::Result& r, const std::string& what) {
    if (r.outcome == tftp::Outcome::Cancelled) {
        return what + "cancelled";
    }
    if (r.outcome == tftp::Outcome::ServerError) {
        return what + "refused by the device: " + r.message;
    }
    return what + tftp::outcomeText(r.outcome) + ": " + r.message;
}

// Where the device's copy first differs from `data`, or nullopt when it is the same.
std::optional<util::Failure> difference(const tftp::Bytes& back, const tftp::Bytes& data) {
    const std::size_t common = std::min(back.size(), data.size());
    const auto at = static_cast<std::size_t>(
        std::mismatch(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(common),
                      data.begin())
            .first -
        back.begin());
    if (at == common && back.size() == data.size()) {
        return std::nullopt;
    }
    std::string text = "read-back differs from the file at offset " + hexOffset(at);
    if (at == common) {
        text += back.size() < data.size() ? " (the device's copy is shorter)"
                                          : " (the device's copy is longer)";
    }
    return util::Failure{std::move(text)};
}

// Both ports are part of the key, so what was learned for one pair is not applied to an operation
// with other ports on the same host.
std::string portsKey(const PlannedOperation& op) {
    return op.host + " " + std::to_string(op.port) + " " + std::to_string(op.portSec);
}

} // namespace

OperationOutcome runOperation(const PlannedOperation& op, std::size_t index,
                              const tftp::Settings& settings, const RunEvents& events,
                              const std::atomic<bool>* cancel, RunMemory& memory) {
    const std::string label =
        op.list + " " + std::to_string(op.number) + " (" + op.remoteName + ")";
    auto log = [&](const std::string& text) {
        if (events.log) {
            events.log(label + ": " + text);
        }
    };
    auto finish = [&](OperationOutcome o) {
        log(o.text);
        return o;
    };
    const std::string shownFile = util::printable(util::utf8Of(op.file), std::string::npos);
    OperationOutcome outcome;
    tftp::Bytes data;
    std::string error;
    if (!readWhole(op.file, data, error)) {
        outcome.text = "cannot read " + shownFile + ": " + error;
        return finish(outcome);
    }
    // Looked at again as it is read: the file may have changed since the plan was made.
    if (data.empty()) {
        outcome.text = "not sent: " + shownFile + " is empty (0 bytes)";
        return finish(outcome);
    }
    if (op.room && data.size() > *op.room) {
        outcome.text = "not sent: " + shownFile + " has " + std::to_string(data.size()) +
                       " bytes, more than the " + std::to_string(*op.room) +
                       " bytes before the next start address";
        return finish(outcome);
    }
    tftp::Settings s = settings;
    s.extraOptions = op.jobOptions;
    if (const auto floor = memory.timeoutFloorMs.find(op.host);
        floor != memory.timeoutFloorMs.end()) {
        s.minTimeoutMs = std::max(s.minTimeoutMs, floor->second);
    }
    tftp::Client client(s);
    client.setCancelFlag(cancel);
    client.setLog(log);
    // The write counts for most of the bar; the read-back for the rest.
    const std::uint64_t total = op.readBack ? data.size() * 2 : data.size();
    client.setProgress([&](std::uint64_t done, std::uint64_t) {
        if (events.progress) {
            events.progress(index, done, total);
        }
    });

    // A device whose first port did not answer earlier in the run is asked on the other first.
    std::uint16_t first = op.port;
    std::uint16_t second = op.portSec;
    if (const auto known = memory.answeringPort.find(portsKey(op));
        known != memory.answeringPort.end() && known->second == op.portSec) {
        std::swap(first, second);
    }
    log("writing " + shownFile + ", " + std::to_string(data.size()) + " bytes, to " + op.host +
        " port " + std::to_string(first) + "; bound " +
        std::to_string(tftp::transferBoundMs(s, data.size()) / 1000) + " s");
    std::uint16_t port = first;
    tftp::Result r = client.write(op.host, port, op.remoteName, data);
    if (r.outcome == tftp::Outcome::NoAnswer && second != first) {
        log("no answer on port " + std::to_string(first) + "; trying port " +
            std::to_string(second));
        port = second;
        r = client.write(op.host, port, op.remoteName, data);
    }
    if (r.outcome != tftp::Outcome::NoAnswer) {
        memory.answeringPort[portsKey(op)] = port;
    }
    if (r.timeoutFloorMs > s.minTimeoutMs) {
        memory.timeoutFloorMs[op.host] = r.timeoutFloorMs;
    }
    const bool confirmed = r.ok();
    const std::string unconfirmedWhy = confirmed ? std::string() : failureText(r, "");
    if (!confirmed && !r.unconfirmed) {
        outcome.cancelled = r.outcome == tftp::Outcome::Cancelled;
        outcome.text = r.outcome == tftp::Outcome::NoAnswer
                           ? "no answer on port " + std::to_string(op.port) + " or " +
                                 std::to_string(op.portSec)
                           : failureText(r, "");
        return finish(outcome);
    }
    if (confirmed) {
        log("written with " + std::to_string(r.blockSize) + "-byte blocks, window " +
            std::to_string(r.windowSize) +
            (r.retransmissions ? ", " + std::to_string(r.retransmissions) + " blocks sent again"
                               : std::string()));
    } else {
        // Every block went out, but the device did not confirm the end (its last
        // acknowledgement lost, or it ended its side first). Only its copy can tell.
        log("every block was sent but the device did not confirm the end (" + unconfirmedWhy +
            "); reading the copy back to compare");
    }
    if (!op.readBack && confirmed) {
        outcome.ok = true;
        outcome.text = "written";
        if (events.progress) {
            events.progress(index, total, total);
        }
        return finish(outcome);
    }

    const std::uint64_t readBase = op.readBack ? data.size() : 0;
    const std::uint64_t readTotal = op.readBack ? total : data.size();
    client.setProgress([&](std::uint64_t done, std::uint64_t) {
        if (events.progress) {
            events.progress(index, readBase + done, readTotal);
        }
    });
    tftp::Bytes back;
    // One block more than was written shows a longer file without reading all of it.
    tftp::Result rb = client.read(op.host, port, op.remoteName, back, data.size() + 1);
    // A device may still be committing the last blocks when it has acknowledged them: a copy
    // that is a true prefix of the file is read again after a pause, a few times, before it
    // counts as short. A copy that differs fails at once.
    for (int again = 0; again < kShortCopyRereads && rb.ok() && isShortPrefix(back, data);
         ++again) {
        log("the device's copy is still shorter; reading it again");
        if (!pause(kShortCopyPauseMs << again, cancel)) {
            break;
        }
        back.clear();
        rb = client.read(op.host, port, op.remoteName, back, data.size() + 1);
    }
    if (!rb.ok() && !rb.tooLarge) {
        outcome.cancelled = rb.outcome == tftp::Outcome::Cancelled;
        if (!confirmed) {
            log(failureText(rb, "read-back "));
            outcome.text =
                outcome.cancelled ? "cancelled" : "not confirmed by the device: " + unconfirmedWhy;
        } else {
            outcome.text = failureText(rb, "read-back ");
        }
        return finish(outcome);
    }
    if (const auto differs = difference(back, data)) {
        outcome.text = differs->reason;
        if (!confirmed) {
            outcome.text += "; the write was not confirmed by the device: " + unconfirmedWhy;
        }
        return finish(outcome);
    }
    if (!confirmed) {
        log("the device's copy equals the file");
    }
    outcome.ok = true;
    outcome.verified = true;
    outcome.text = "written, verified";
    // Simple servers send a stray ERROR after the last block, so the equal copy decides; but
    // the device's words are said with the result, not left to the log.
    if (!confirmed && r.outcome == tftp::Outcome::ServerError) {
        outcome.warning =
            "the device answered ERROR after the last block: " + util::printable(r.message);
        outcome.text += " (warning: " + outcome.warning + ")";
    }
    if (events.progress) {
        events.progress(index, readTotal, readTotal);
    }
    return finish(outcome);
}

std::vector<PlanDevice> planDevices(const std::vector<PlannedOperation>& plan) {
    std::vector<PlanDevice> out;
    for (const PlannedOperation& op : plan) {
        const PlanDevice device{op.host, op.port};
        if (std::find(out.begin(), out.end(), device) == out.end()) {
            out.push_back(device);
        }
    }
    return out;
}

std::string deviceName(const PlanDevice& device) {
    return device.host + ":" + std::to_string(device.port);
}

DeviceLocks lockDevices(const std::vector<PlanDevice>& devices) {
    // The program's own texts are English, as the command line's are.
    static const lang::StringTable english = [] {
        lang::StringTable table;
        table.Fill_English_Table();
        return table;
    }();
    DeviceLocks out;
    for (const PlanDevice& device : devices) {
        platform::LockAttempt attempt = platform::lockDevice(device.host, device.port);
        if (attempt.refusal) {
            out.locks.clear(); // none, rather than some
            out.refusal = util::Failure{lang::lockRefusalText(
                english, *attempt.refusal, lang::added::kDeviceInUse, deviceName(device))};
            return out;
        }
        out.locks.push_back(std::move(attempt.lock));
    }
    return out;
}

int runPlan(const std::vector<PlannedOperation>& plan, const tftp::Settings& settings,
            const RunEvents& events, const std::atomic<bool>* cancel) {
    // Held until the last packet of the last operation: one program per device.
    const DeviceLocks locks = lockDevices(planDevices(plan));
    if (locks.refusal) {
        if (events.refused) {
            events.refused(locks.refusal->reason);
        } else if (events.log) {
            events.log(locks.refusal->reason);
        }
        return kExitInUse;
    }
    RunMemory memory;
    bool failed = false;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        OperationOutcome outcome;
        if (failed) {
            outcome.text = "not done";
        } else {
            if (events.started) {
                events.started(i);
            }
            outcome = runOperation(plan[i], i, settings, events, cancel, memory);
            failed = !outcome.ok;
        }
        if (events.finished) {
            events.finished(i, outcome);
        }
    }
    return failed ? kExitFailed : kExitDone;
}

std::string resultLine(const PlannedOperation& op, const OperationOutcome& outcome) {
    return util::printable(std::string(outcome.ok ? "OK" : "FAILED") + " " + op.list + " " +
                               std::to_string(op.number) + " " + op.remoteName + " " +
                               util::utf8Of(op.file) + " " + std::to_string(op.size) +
                               " bytes: " + outcome.text,
                           std::string::npos);
}

} // namespace updater
