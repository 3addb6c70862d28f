#pragma once
// The summary `make bench` ends with: one row per compared figure, with its floor, the platform
// it ran on, the median of the pairs' ratios, their spread and count, the target and the
// verdict, under the machine's core count and load. A probe that failed marks the run as failed,
// so the benchmark program exits with 1.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace bench_support {

struct Verdict {
    std::string what;
    std::string floor;
    std::string platform;
    std::vector<double> ratios; // one per interleaved pair
    double target = 0;          // the ratio must not exceed it (at least it, when `atLeast`)
    bool atLeast = false;
};

inline std::vector<Verdict>& verdicts() {
    static std::vector<Verdict> rows;
    return rows;
}

inline bool& probeFailed() {
    static bool failed = false;
    return failed;
}

// Skips the benchmark with `message` and marks the run as failed.
inline void fail(benchmark::State& st, const std::string& message) {
    probeFailed() = true;
    st.SkipWithError(message.c_str());
}

// The platform the probes' windows are shown on: QT_QPA_PLATFORM's (its name, without the
// options after ":"); when it is unset, offscreen on a screen of 1366 x 768 (as the window tests
// use: offscreen's own 800 x 800 would narrow DALI Access), and then set, so that every probe
// runs on it.
inline std::string qtPlatform() {
    const char* set = std::getenv("QT_QPA_PLATFORM");
    if (!set || !*set) {
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSARON_BENCH_SCREEN, 1);
        return "offscreen";
    }
    const std::string platform = set;
    return platform.substr(0, platform.find(':'));
}

inline double quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - static_cast<double>(low));
}

// Prints the summary on standard output. Rows whose benchmark did not run say so.
inline void printVerdicts(const std::vector<Verdict>& expected) {
    double load[1] = {};
    ::getloadavg(load, 1);
    std::printf("\n%u cores, load average %.2f at the end\n", std::thread::hardware_concurrency(),
                load[0]);
    std::printf("%-58s %-34s %-9s %-7s %-13s %-5s %-7s %s\n", "what", "floor", "platform", "ratio",
                "spread (IQR)", "pairs", "target", "verdict");
    for (const Verdict& want : expected) {
        const auto& rows = verdicts();
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const Verdict& v) { return v.what == want.what; });
        char target[16];
        std::snprintf(target, sizeof target, "%s %.2f", want.atLeast ? ">=" : "<=", want.target);
        if (found == rows.end() || found->ratios.empty()) {
            std::printf("%-58s %-34s %-9s %-7s %-13s %-5s %-7s %s\n", want.what.c_str(),
                        want.floor.c_str(), "-", "-", "-", "-", target, "not run");
            continue;
        }
        const double median = quantile(found->ratios, 0.5);
        const bool met = want.atLeast ? median >= want.target : median <= want.target;
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.2f-%.2f", quantile(found->ratios, 0.25),
                      quantile(found->ratios, 0.75));
        std::printf("%-58s %-34s %-9s %-7.2f %-13s %-5zu %-7s %s\n", want.what.c_str(),
                    want.floor.c_str(), found->platform.c_str(), median, spread,
                    found->ratios.size(), target, met ? "met" : "not met");
    }
}

} // namespace bench_support
