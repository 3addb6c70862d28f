/*
 * Supplies a fully filled set of DALI values and a temporary folder with the two documents written
 * from it. The values depend on the row index alone, so a second call gives equal ones and a
 * benchmark can compare what it read back with them. The folder is written during construction,
 * and its user asks ok() before relying on the paths, which stop being valid when the object goes.
 */
#pragma once

#include "dali/DaliDocuments.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace bench_support {

// Values of a fully used configuration: 64 devices, 250 functions, 256 rules, every cell set.
inline std::unique_ptr<dali::DaliAccessValues> fullDaliValues() {
    auto v = std::make_unique<dali::DaliAccessValues>();
    for (std::size_t n = 0; n < v->devices.size(); ++n) {
        v->devices[n] = {n % 2 ? "Y" : "N", n % 3 ? "N" : "Y",
                         n % 2 ? "Recall Min-Max Level for Switch" : "None"};
    }
    for (std::size_t n = 0; n < v->functions.size(); ++n) {
        const std::string k = std::to_string(n + 1);
        // The sixth value is one past the row's own number k: row 0 gives 2, row 248 gives 250,
        // and row 249 wraps to 0, since 251 % 251 is 0.
        v->functions[n] = {"Set Out",
                           "When Greater to Value",
                           k + ",5",
                           "DALI Group 3",
                           "200",
                           std::to_string((n + 2) % 251),
                           "Function of the hall " + k};
    }
    for (std::size_t n = 0; n < v->rules.size(); ++n) {
        dali::RuleRow& r = v->rules[n];
        r.enable = n % 7 != 0;
        r.deviceSensor = n % 2 ? "Sensor" : "Device";
        r.type = n % 2 ? "Occupancy Sensor" : "Led Lamp";
        r.channelNumber = std::to_string(n % 64);
        r.instance = std::to_string(n % 32);
        r.command = "144";
        r.timeSend = "1000";
        r.timeOut = "5000";
        // Stays within the 250 functions: rule row 249 names function 250, and rows 250 to 255
        // start again at 1 to 6.
        r.function = std::to_string(n % 250 + 1) + " - Function of the hall";
        r.position = std::to_string(n * 5);
        r.numBytes = n % 2 ? "2" : "";
        r.mnemonic = "Rule of the corridor " + std::to_string(n + 1);
    }
    return v;
}

// A temporary configuration folder holding the full documents; removed at the end.
class FullDaliFolder {
public:
    FullDaliFolder() {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() /
                ("tessaron-bench-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        // Needs m_dir set, as both paths are built from it. A failed write is kept for ok()
        // instead of being thrown.
        m_ok = dali::writeDaliDocuments(daliAccess(), dali2Access(), *fullDaliValues()).ok();
    }
    ~FullDaliFolder() {
        std::error_code ec;
        // The error_code overload reports a failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(m_dir, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    FullDaliFolder(const FullDaliFolder&) = delete;
    FullDaliFolder& operator=(const FullDaliFolder&) = delete;

    bool ok() const { return m_ok; }
    const std::filesystem::path& dir() const { return m_dir; }
    std::filesystem::path daliAccess() const { return m_dir / "DALI_Access.xml"; }
    std::filesystem::path dali2Access() const { return m_dir / "DALI2_Access.xml"; }

private:
    std::filesystem::path m_dir;
    bool m_ok = false;
};

} // namespace bench_support
