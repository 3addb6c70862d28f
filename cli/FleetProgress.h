#pragma once

// The fleet's progress on standard error: a line when a gateway starts, at every 25 % and when
// it ends; on a terminal, below those lines, a live table with one row per running gateway.

#include "fleet/FleetRun.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cli {

class FleetProgress {
public:
    // `names` label the gateways ("Floor3 192.168.2.13"); `live` draws the table.
    FleetProgress(std::FILE* out, std::vector<std::string> names, bool live);
    ~FleetProgress();

    void started(std::size_t index);
    void progress(std::size_t index, std::uint64_t done, std::uint64_t total);
    void finished(std::size_t index, const fleet::GatewayReport& report);

private:
    struct Row {
        bool running = false;
        int quarter = -1;
        std::uint64_t done = 0;
        std::uint64_t total = 0;
    };
    void line(std::size_t index, const std::string& text);
    void eraseTable();
    void drawTable();

    std::FILE* m_out;
    std::vector<std::string> m_names;
    bool m_live;
    std::vector<Row> m_rows;
    int m_tableLines = 0;
    std::chrono::steady_clock::time_point m_lastDrawn;
};

} // namespace cli
