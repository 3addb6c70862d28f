#include "fleet/FleetRun.h"
#include "util/Convert.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace fleet {

namespace {

std::string csvField(const std::string& text, char separator) {
    std::string value = text;
    // A leading =, +, - or @ makes a spreadsheet evaluate the cell, and so does one after a
    // leading tab or carriage return (which spreadsheets drop); the apostrophe keeps it text.
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string::npos) {
        value.insert(value.begin(), '\'');
    }
    if (value.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos) {
        return value;
    }
    std::string out = "\"";
    for (const char c : value) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// Two decimals, so 12.346 gives "12.35"; snprintf cuts a longer text to the buffer instead of
// writing past it.
std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

} // namespace

const char* resultName(GatewayResult result) {
    switch (result) {
    case GatewayResult::Updated:
        return "updated";
    case GatewayResult::Failed:
        return "failed";
    case GatewayResult::NotStarted:
        return "not started";
    case GatewayResult::Refused:
        return "refused";
    }
    return "not started";
}

namespace {

// A gateway's job, made ahead of its start.
struct Prepared {
    update::UpdateJob job;
    std::optional<util::Failure> refused;
};

} // namespace

std::size_t preparersFor(std::size_t parallel) {
    return std::min(parallel,
                    static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency())));
}

std::vector<GatewayReport> runFleet(const std::vector<FleetGateway>& gateways, int parallel,
                                    const FleetEvents& events, const std::atomic<bool>* stop) {
    const std::size_t n = gateways.size();
    const std::size_t count =
        std::min(n, static_cast<std::size_t>(std::clamp(parallel, 1, kMaxParallel)));
    // The jobs are made ahead, in the fleet's order, while the gateways before them run: the
    // images written, the files checked, so that a gateway's place among the `parallel` is the
    // device's time only. As many preparers as processors, at most `count` gateways beyond
    // those started: what a stop leaves written but not sent is bounded, and so is memory.
    const std::size_t ahead = count;
    const std::size_t preparers = preparersFor(count);

    std::vector<GatewayReport> reports(n);
    std::mutex mutex;     // the events, one at a time, the reports and the preparations below
    std::size_t next = 0; // gateways started
    std::size_t nextToPrepare = 0; // gateways taken by a preparer
    std::size_t workersLeft = count;
    std::condition_variable startedOrDone; // a preparer may go on
    std::unordered_map<std::size_t, Prepared> ready;
    std::unordered_map<std::size_t, std::condition_variable*> waiting; // a started gateway's
    const auto stopped = [&] { return stop && stop->load(); };

    const auto prepare = [&] {
        for (;;) {
            std::size_t k = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // A started gateway is always prepared, its worker waits for it; one not yet
                // started only while the fleet goes on.
                startedOrDone.wait(lock, [&] {
                    return workersLeft == 0 || nextToPrepare >= n || nextToPrepare < next ||
                           (nextToPrepare < next + ahead && !stopped());
                });
                if (workersLeft == 0 || nextToPrepare >= n) {
                    return;
                }
                k = nextToPrepare++;
            }
            Prepared made;
            if (gateways[k].prepare) {
                made.refused = gateways[k].prepare(made.job);
            }
            std::lock_guard<std::mutex> lock(mutex);
            ready.emplace(k, std::move(made));
            if (const auto w = waiting.find(k); w != waiting.end()) {
                w->second->notify_one();
            }
        }
    };

    const auto work = [&] {
        std::condition_variable preparedCv;
        for (;;) {
            std::size_t i = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (next >= n || stopped()) {
                    break;
                }
                i = next++;
                if (events.started) {
                    events.started(i);
                }
            }
            startedOrDone.notify_all();
            const auto start = std::chrono::steady_clock::now();
            Prepared made;
            {
                std::unique_lock<std::mutex> lock(mutex);
                waiting.emplace(i, &preparedCv);
                preparedCv.wait(lock, [&] { return ready.count(i) != 0; });
                waiting.erase(i);
                const auto it = ready.find(i);
                made = std::move(it->second);
                ready.erase(it);
            }
            GatewayReport report;
            if (made.refused) {
                report.result = GatewayResult::Failed;
                report.reason = util::printable(made.refused->reason, 400);
            } else {
                TransferEvents transfer;
                transfer.progress = [&](std::uint64_t done, std::uint64_t total) {
                    if (events.progress) {
                        std::lock_guard<std::mutex> lock(mutex);
                        events.progress(i, done, total);
                    }
                };
                transfer.log = [&](const std::string& line) {
                    if (events.log) {
                        std::lock_guard<std::mutex> lock(mutex);
                        events.log(i, line);
                    }
                };
                const TransferOutcome outcome = transferJob(made.job, transfer, stop);
                report.result = outcome.status == TransferOutcome::Status::Done
                                    ? GatewayResult::Updated
                                : outcome.refused ? GatewayResult::Refused
                                                  : GatewayResult::Failed;
                report.bytesWritten = outcome.bytesWritten;
                report.reason = outcome.reason;
            }
            report.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::lock_guard<std::mutex> lock(mutex);
            reports[i] = report;
            if (events.finished) {
                events.finished(i, report);
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            --workersLeft;
        }
        startedOrDone.notify_all();
    };

    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < preparers && n > 0; ++t) {
        threads.emplace_back(prepare);
    }
    for (std::size_t t = 1; t < count; ++t) {
        threads.emplace_back(work);
    }
    if (n > 0) {
        work();
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return reports;
}

std::string reportDocument(const std::vector<FleetGateway>& gateways,
                           const std::vector<GatewayReport>& reports, char separator) {
    const std::string sep(1, separator);
    std::string out = "configuration" + sep + "address" + sep + "result" + sep + "seconds" + sep +
                      "bytes_written" + sep + "reason\n";
    // Stops at the shorter list, so a gateway without a report gets no row.
    for (std::size_t i = 0; i < gateways.size() && i < reports.size(); ++i) {
        const GatewayReport& r = reports[i];
        out += csvField(gateways[i].configuration, separator) + sep +
               csvField(gateways[i].address, separator) + sep + resultName(r.result) + sep +
               secondsText(r.seconds) + sep + std::to_string(r.bytesWritten) + sep +
               csvField(r.reason, separator) + "\n";
    }
    return out;
}

} // namespace fleet
