/*
 * Builds three XML documents as plain text and writes them into a folder that must already exist.
 * The rows are computed from loop counters, so each call writes the same content. Nothing is
 * escaped, so any text added here must be free of XML markup characters. One flag gathers the
 * result of the three writes, and a failed one does not stop those after it.
 */
#pragma once
// The documents of a maximal configuration (64 devices, 256 enabled rules, 250 functions), as the
// dialogs write them, for the benchmarks that build images from them.

#include <filesystem>
#include <fstream>
#include <string>

namespace bench_support {

// Writes ParGen.xml, DALI_Access.xml and DALI2_Access.xml into `dir`; false when one failed.
inline bool writeMaximalDocuments(const std::filesystem::path& dir) {
    bool ok = true;
    // A file that cannot be opened leaves its stream failed and clears ok; the "ok &&" keeps it
    // cleared when a later file succeeds.
    auto write = [&ok](const std::filesystem::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary);
        out << text;
        ok = ok && out.good();
    };
    std::string par = "<Par_Gen>";
    const char* entries[][2] = {
        {"MTCPs_IP1", "192"},
        {"MTCPs_IP2", "168"},
        {"MTCPs_IP3", "1"},
        {"MTCPs_IP4", "50"},
        {"MTCPs_SUB1", "255"},
        {"MTCPs_SUB2", "255"},
        {"MTCPs_SUB3", "255"},
        {"MTCPs_SUB4", "0"},
        {"MTCPs_EN_GAT", "1"},
        {"MTCPs_GAT1", "192"},
        {"MTCPs_GAT2", "168"},
        {"MTCPs_GAT3", "1"},
        {"MTCPs_GAT4", "1"},
        {"MODBUS_SLAVE_BAUDRATE", "7"},
        {"MODBUS_SLAVE_PARITY", "0"},
        {"MODBUS_SLAVE_IDDEVICE", "10"},
        {"MODBUS_SLAVE_DALI_MAP", "1"},
        {"DALI_CONSOLE_PORT", "10001"},
        {"DALI_SWITCH_OFF", "1"},
        {"DALI_TIMEOUT", "30000"},
        {"DALI_DISABLE_SCAN", "0"},
        {"DALI_ENABLE_DALI_2", "1"},
    };
    for (const auto& e : entries) {
        // Each pair becomes an element named after its first text, such as
        // <MTCPs_IP4>50</MTCPs_IP4>.
        par += std::string("<") + e[0] + ">" + e[1] + "</" + e[0] + ">";
    }
    write(dir / "ParGen.xml", par + "</Par_Gen><!--SW_VERSION = 1.400-->");

    std::string dali = "<DALI_Access>";
    for (int n = 0; n < 64; ++n) {
        const std::string id = "DALI_ID_DEVICE_" + std::to_string(n);
        // The device number is part of the element names, so each device adds three sibling
        // elements, for device 5 DALI_ID_DEVICE_5 and the same name with the two suffixes.
        dali += "<" + id + ">1</" + id + "><" + id + "_MIN_MAN_VALUE>1</" + id +
                "_MIN_MAN_VALUE><" + id + "_RECALL_LEVEL>Recall Old Value Level for Switch</" + id +
                "_RECALL_LEVEL>";
    }
    write(dir / "DALI_Access.xml", dali + "</DALI_Access><!--SW_VERSION = 1.400-->");

    std::string dali2 = "<DALI2_Access><DALI2_Functions_Rules>";
    for (int f = 1; f <= 250; ++f) {
        // The value has a decimal comma, as in "15,5" for function 15. The group runs from 1 to
        // 16: function 15 gets 16, function 16 gets 1.
        dali2 += "<row Function=\"Set Out\" Condition=\"When Greater to Value\" Value=\"" +
                 std::to_string(f) + ",5\" Channel=\"DALI Group " + std::to_string(f % 16 + 1) +
                 "\" Val=\"200\" Next_Function=\"" + std::to_string(f % 250) +
                 "\" Mnemonic=\"Function " + std::to_string(f) + "\"/>";
    }
    dali2 += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
    for (int r = 0; r < 256; ++r) {
        // The remainders keep each number in its range while r runs to 255: rule 255 gets channel
        // 63, instance 3 and function 6, because 255 % 250 + 1 is 6.
        dali2 += "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" "
                 "ChannelNumber=\"" +
                 std::to_string(r % 64) + "\" Instance=\"" + std::to_string(r % 4) +
                 "\" Command=\"0\" TimeSend=\"1000\" TimeOut=\"5000\" Function=\"" +
                 std::to_string(r % 250 + 1) + " - Function\" Position=\"" + std::to_string(r) +
                 "\" NumBytes=\"1\" Mnemonic=\"Rule " + std::to_string(r) + "\"/>";
    }
    write(dir / "DALI2_Access.xml",
          dali2 + "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.400-->");
    return ok;
}

} // namespace bench_support
