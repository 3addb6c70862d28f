/*
 * Fills a whole device setup in memory by index arithmetic, so each run yields the same values,
 * and writes it out as XML for a test. The constructor sets the parameters, then the devices, the
 * functions and the rules; rules name functions by number and mnemonic, so the two loops must
 * agree on both. The members are public, and a test may change them before write() or dali2Xml()
 * reads them. withLongNames() does just that to a finished object.
 */
#pragma once

#include "comm/ParGenDocument.h"
#include "dali/DaliDocuments.h"
#include "dali/DaliFields.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// A configuration as large as the device takes: 64 devices enabled, 256 enabled DALI-2 rules,
// 255 functions, every communication parameter away from its default; every value distinct
// enough to be found in a report. Passes every check and builds.
struct MaximalConfiguration {
    // Functions 250 to 255 exist but nothing here refers to them: nextFunction and the rules both
    // take their function number modulo 250.
    static constexpr int kFunctions = 255;
    static constexpr int kRules = 256;

    comm::ParGenValues parGen;
    dali::DeviceTable devices;
    std::vector<dali::FunctionRow> functions;
    std::vector<dali::RuleRow> rules;

    MaximalConfiguration() {
        // Parameters not assigned here keep the defaults of ParGenValues, so one added there later
        // has to be given a value in this block to be covered.
        parGen.MTCPs_IP1 = "10";
        parGen.MTCPs_IP2 = "1";
        parGen.MTCPs_IP3 = "2";
        parGen.MTCPs_IP4 = "3";
        parGen.MTCPs_SUB3 = "240";
        parGen.MTCPs_EN_GAT = true;
        parGen.MTCPs_GAT1 = "10";
        parGen.MTCPs_GAT2 = "1";
        parGen.MTCPs_GAT3 = "2";
        parGen.MTCPs_GAT4 = "254";
        parGen.MODBUS_SLAVE_BAUDRATE = 5;
        parGen.MODBUS_SLAVE_PARITY = 2;
        parGen.MODBUS_SLAVE_IDDEVICE = "247";
        parGen.MODBUS_SLAVE_DALI_MAP = true;
        parGen.DALI_CONSOLE_PORT = "10002";
        parGen.DALI_SWITCH_OFF = true;
        parGen.DALI_TIMEOUT = "3600000";
        parGen.DALI_DISABLE_SCAN = true;
        parGen.DALI_ENABLE_DALI_2 = true;

        const std::array<const char*, 3> recall = {"None", "Recall Min-Max Level for Switch",
                                                   "Recall Old Value Level for Switch"};
        for (std::size_t n = 0; n < devices.size(); ++n) {
            devices[n] = {"Y", n % 2 ? "Y" : "N", recall[n % 3]};
        }
        const std::array<const char*, 11> actions = {
            "Function Null", "Multiplication", "Division", "Addition",   "Subtraction", "Set Out",
            "Dim Up",        "Dim Down",       "Toggle",   "Ramp Start", "Ramp Stop"};
        const std::array<const char*, 8> conditions = {
            "When Equal to Value",   "When Lower to Value", "When Greater to Value",
            "AND Logic with Value",  "OR Logic with Value", "XOR Logic with Value",
            "NAND Logic with Value", "NOR Logic with Value"};
        for (int i = 1; i <= kFunctions; ++i) {
            dali::FunctionRow f;
            f.function = actions[static_cast<std::size_t>(i % 11)];
            // Every fifth function takes a word as its value, with a fixed condition; the others
            // take a number, as function 7 gets "NOR Logic with Value" and 7.25.
            if (i % 5 == 0) {
                f.condition = "When Equal to Value";
                f.value = "Short Press";
            } else {
                f.condition = conditions[static_cast<std::size_t>(i % 8)];
                f.value = std::to_string(i) + ".25";
            }
            // Channels run from 0 to 63 but groups from 1 to 16, hence the + 1. Function 6
            // broadcasts, 7 goes to DALI Channel 7 and 8 to DALI Group 9.
            f.channel = i % 3 == 0   ? "DALI Broadcast"
                        : i % 3 == 1 ? "DALI Channel " + std::to_string(i % 64)
                                     : "DALI Group " + std::to_string(i % 16 + 1);
            f.val = std::to_string(i % 256);
            // Links each function to the one after it; function 249 gets 0 and function 250 gets
            // 1, so no link passes 249.
            f.nextFunction = std::to_string((i + 1) % 250);
            f.mnemonic = "F" + std::to_string(i) + "-name";
            functions.push_back(f);
        }
        const std::array<const char*, 10> deviceTypes = {
            "Fluorescent Lamp", "Emergency Lamp",  "High Voltage Discharge",
            "Alogen Lamp",      "Dimmer",          "Converter",
            "Led Lamp",         "Actuator On Off", "Color Control",
            "Sequencer"};
        const std::array<const char*, 7> sensorTypes = {
            "Generic Input", "Push Button",  "Absolute Input", "Occupancy Sensor",
            "Light Sensor",  "Color Sensor", "Relative Input"};
        for (int i = 1; i <= kRules; ++i) {
            dali::RuleRow r;
            const bool sensor = i % 2 == 0;
            r.deviceSensor = sensor ? "Sensor" : "Device";
            r.type = sensor ? sensorTypes[static_cast<std::size_t>(i % 7)]
                            : deviceTypes[static_cast<std::size_t>(i % 10)];
            r.channelNumber = std::to_string(i % 64);
            // 3 and 7 share no factor with 256, so over the 256 rules instance and command each
            // take every value from 0 to 255 once.
            r.instance = std::to_string((i * 3) % 256);
            r.command = std::to_string((i * 7) % 256);
            r.timeSend = std::to_string(1000 + i);
            r.timeOut = std::to_string(100000000 - i);
            // The text built from k must match the mnemonic given to function k above. Rule 250
            // gets "0 - None", and rule 251 starts over with "1 - F1-name".
            const int k = i % 250;
            r.function =
                k == 0 ? "0 - None" : std::to_string(k) + " - F" + std::to_string(k) + "-name";
            r.position = std::to_string((i * 5) % 1441);
            r.numBytes = sensor ? (i % 4 == 0 ? "2" : "1") : "";
            r.mnemonic = "R" + std::to_string(i) + "-rule";
            rules.push_back(r);
        }
    }

    // The same with texts as long as people write them: every function's mnemonic about 60
    // characters ("F17-name of the corridor lights ..."), and each rule names its function
    // with it, as the dialog does. The texts wrap in a report's cells.
    static MaximalConfiguration withLongNames() {
        MaximalConfiguration m;
        const std::array<const char*, 4> places = {
            "corridor lights on the second floor", "meeting room daylight dimming west",
            "stairwell emergency lamps north wing", "reception desk downlights and spots"};
        // Index 16 is function 17: places[0] and zone 2 give "F17-name of the corridor lights on
        // the second floor zone 2". This loop has to run before the next one, which copies the new
        // mnemonics.
        for (std::size_t i = 0; i < m.functions.size(); ++i) {
            m.functions[i].mnemonic = "F" + std::to_string(i + 1) + "-name of the " +
                                      places[i % places.size()] + " zone " + std::to_string(i % 7);
        }
        for (std::size_t i = 0; i < m.rules.size(); ++i) {
            // The same k as in the constructor, since rule i + 1 sits at index i; the rule at
            // index 249 has k 0 and keeps "0 - None".
            const std::size_t k = (i + 1) % 250;
            if (k != 0) {
                m.rules[i].function = std::to_string(k) + " - " + m.functions[k - 1].mnemonic;
            }
        }
        return m;
    }

    // ParGen.xml, DALI_Access.xml and DALI2_Access.xml in `dir` (which must exist).
    void write(const std::filesystem::path& dir) const {
        save(dir / "ParGen.xml", comm::parGenDocument(parGen));
        save(dir / "DALI_Access.xml", dali::daliAccessXml(devices));
        save(dir / "DALI2_Access.xml", dali2Xml());
    }

    // DALI2_Access.xml as the dialog writes it, without its limit of 250 functions.
    std::string dali2Xml() const {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("DALI2_Access");
        pugi::xml_node fs = root.append_child("DALI2_Functions_Rules");
        for (const dali::FunctionRow& f : functions) {
            pugi::xml_node row = fs.append_child("row");
            // The field table pairs each attribute name with a pointer to the row's member, so the
            // attributes and their order come from that table, not from this loop.
            for (const auto& field : dali::fields::kFunction) {
                row.append_attribute(field.attribute) = (f.*field.member).c_str();
            }
        }
        pugi::xml_node rs = root.append_child("DALI2_SetAccess_Rules");
        for (const dali::RuleRow& r : rules) {
            pugi::xml_node row = rs.append_child("row");
            row.append_attribute("Enable") = r.enable ? "Y" : "N";
            for (const auto& field : dali::fields::kRule) {
                row.append_attribute(field.attribute) = (r.*field.member).c_str();
            }
        }
        std::ostringstream out;
        // Raw format puts no indentation or line breaks between elements, and the XML declaration
        // pugixml would otherwise put first is left out.
        doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        return out.str();
    }

private:
    static void save(const std::filesystem::path& file, const std::string& data) {
        std::ofstream out(file, std::ios::binary);
        out << data;
    }
};

} // namespace testing_support
