#include "fleet/FleetRun.h"
#include "util/Convert.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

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

std::vector<GatewayReport> runFleet(const std::vector<FleetGateway>& gateways, int parallel,
                                    const FleetEvents& events, const std::atomic<bool>* stop) {
    std::vector<GatewayReport> reports(gateways.size());
    std::mutex mutex; // one event at a time, and the reports
    std::size_t next = 0;
    const auto stopped = [&] { return stop && stop->load(); };

    const auto work = [&] {
        for (;;) {
            std::size_t i = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (next >= gateways.size() || stopped()) {
                    return;
                }
                i = next++;
                if (events.started) {
                    events.started(i);
                }
            }
            const FleetGateway& gateway = gateways[i];
            const auto start = std::chrono::steady_clock::now();
            GatewayReport report;
            update::UpdateJob job;
            const auto refused = gateway.prepare ? gateway.prepare(job) : std::nullopt;
            if (refused) {
                report.result = GatewayResult::Failed;
                report.reason = util::printable(refused->reason, 400);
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
                const TransferOutcome outcome = transferJob(job, transfer, stop);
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
    };

    const std::size_t count =
        std::min(gateways.size(), static_cast<std::size_t>(std::clamp(parallel, 1, kMaxParallel)));
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < count; ++t) {
        threads.emplace_back(work);
    }
    work();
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
