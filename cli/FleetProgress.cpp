#include "FleetProgress.h"

#include "platform/Console.h"

namespace cli {

namespace {

constexpr int kBarWidth = 20;
constexpr std::chrono::milliseconds kRedrawEvery(100);

// Rows of the table that fit on the terminal with a line to spare: a table taller than the
// screen could not be erased again.
int tableRowsThatFit(std::FILE* out) {
    const int rows = platform::terminalRows(out);
    if (rows < 4) {
        return 20;
    }
    return rows - 2;
}

} // namespace

// m_names is declared before m_rows and so is filled first; the row count must come from the
// member because `names` has been moved from by then.
FleetProgress::FleetProgress(std::FILE* out, std::vector<std::string> names, bool live)
    : m_out(out), m_names(std::move(names)), m_live(live), m_rows(m_names.size()) {}

FleetProgress::~FleetProgress() {
    eraseTable();
    std::fflush(m_out);
}

void FleetProgress::line(std::size_t index, const std::string& text) {
    eraseTable();
    std::fprintf(m_out, "[%zu/%zu] %s: %s\n", index + 1, m_names.size(), m_names[index].c_str(),
                 text.c_str());
    drawTable();
    std::fflush(m_out);
}

void FleetProgress::eraseTable() {
    // A height of 0 must send nothing, since terminals commonly take a cursor-up count of 0 as 1
    // and a permanent line would be erased.
    if (m_tableLines > 0) {
        // Up to the table's first line, then clear to the end of the screen.
        std::fprintf(m_out, "\x1b[%dA\r\x1b[J", m_tableLines);
        m_tableLines = 0;
    }
}

void FleetProgress::drawTable() {
    if (!m_live) {
        return;
    }
    const int fit = tableRowsThatFit(m_out);
    int running = 0;
    for (const Row& row : m_rows) {
        running += row.running ? 1 : 0;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        if (!row.running) {
            continue;
        }
        // With fit 20 and 25 running, 19 rows are drawn and the last line says "... and 6 more";
        // with exactly 20 running, all 20 rows are drawn.
        if (m_tableLines == fit - 1 && running > fit) {
            std::fprintf(m_out, "  ... and %d more\n", running - m_tableLines);
            ++m_tableLines;
            break;
        }
        // 333 of 1000 gives 33 %, so 6 '#' and 14 '.'. The bar needs `done` no greater than
        // `total`; a total of 0 shows 0 %.
        const int percent = row.total ? static_cast<int>(row.done * 100 / row.total) : 0;
        const int filled = percent * kBarWidth / 100;
        std::fprintf(m_out, "  %-40.40s [%s%s] %3d %%\n", m_names[i].c_str(),
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(),
                     percent);
        ++m_tableLines;
    }
    m_lastDrawn = std::chrono::steady_clock::now();
}

void FleetProgress::started(std::size_t index) {
    m_rows[index].running = true;
    m_rows[index].quarter = 0;
    line(index, "started");
}

void FleetProgress::progress(std::size_t index, std::uint64_t done, std::uint64_t total) {
    Row& row = m_rows[index];
    row.done = done;
    row.total = total;
    // Integer division rounds down: 130 of 200 is quarter 2. A jump from 10 % to 60 % prints just
    // the 50 % line.
    const int quarter = total ? static_cast<int>(done * 4 / total) : 0;
    // The ends have lines of their own.
    if (quarter > row.quarter && quarter < 4) {
        row.quarter = quarter;
        if (!m_live) {
            line(index, std::to_string(quarter * 25) + " %");
            return;
        }
    }
    if (m_live && std::chrono::steady_clock::now() - m_lastDrawn >= kRedrawEvery) {
        eraseTable();
        drawTable();
        std::fflush(m_out);
    }
}

void FleetProgress::finished(std::size_t index, const fleet::GatewayReport& report) {
    // Cleared before line() redraws the table, so the finished gateway's row is already gone.
    m_rows[index].running = false;
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.2f s, %llu bytes written", report.seconds,
                  static_cast<unsigned long long>(report.bytesWritten));
    std::string text = fleet::resultName(report.result);
    text += std::string(" (") + figures + ")";
    if (!report.reason.empty()) {
        text += ": " + report.reason;
    }
    line(index, text);
}

} // namespace cli
