#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace bench_support {

// The time `work` takes in seconds; -1 when it reports that it failed.
template <class Work> double seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const auto end = std::chrono::steady_clock::now();
    return ok ? std::chrono::duration<double>(end - start).count() : -1;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pairs of the measured work and its floor run one after the other: reports the medians of
// both and the median of the pairs' ratios.
class Interleaved {
public:
    void add(double program, double floor) {
        m_program.push_back(program);
        m_floor.push_back(floor);
        m_ratio.push_back(program / floor);
    }
    void report(benchmark::State& st) const {
        st.counters["us"] = median(m_program) * 1e6;
        st.counters["floor_us"] = median(m_floor) * 1e6;
        st.counters["ratio"] = median(m_ratio);
    }

private:
    std::vector<double> m_program;
    std::vector<double> m_floor;
    std::vector<double> m_ratio;
};

} // namespace bench_support
