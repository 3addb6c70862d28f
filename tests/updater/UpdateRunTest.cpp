#include "updater/UpdateRun.h"
#include "tftp/TftpPacket.h"
#include "update/UpdateJob.h"

#include <gtest/gtest.h>

// Every value of an operation travels with its request, named after its element.
TEST(UpdateRun, RequestCarriesEveryJobValue) {
    update::JobChoices choices;
    choices.deviceAddress = "192.168.0.10";
    choices.masterDir = "/m";
    choices.projectDir = "/p";
    const update::UpdateJob job = update::buildUpdateJob(choices);
    const update::JobOperation& op = job.ESP32_Operations[0]; // with internal data
    const tftp::OptionList options = updater::jobOptions(job, op, job.ESP32_Address_Protection);
    const tftp::OptionList expected = {
        {"protection_enabled", ""},
        {"gotoboot_before", "0"},
        {"gotoapp_before", "0"},
        {"erase_memory", "0"},
        {"memory_type", "0"},
        {"bank_type", "1"},
        {"read_back", "1"},
        {"write_css", "0"},
        {"address_css", "0x78100"},
        {"command_css", "0x0B"},
        {"write_internal_data", "0"},
        {"wid_address", "0x78200"},
        {"wid_command", "0x0B"},
        {"wid_data", ""},
        {"gotoapp_after", "0"},
        {"protection", job.Protection},
        {"address_protection", "0x7800"},
    };
    EXPECT_EQ(options, expected);
    EXPECT_EQ(updater::remoteName("esp32", op.Ope_Start_Address), "esp32/0x110000");

    // The longest request fits the 512 bytes a server must accept (RFC 2347).
    tftp::OptionList all = {
        {"blksize", "1428"}, {"tsize", "67108864"}, {"windowsize", "16"}, {"timeout", "1"}};
    all.insert(all.end(), options.begin(), options.end());
    EXPECT_LE(tftp::makeRequest(tftp::Opcode::Wrq, "esp32/0x310000", all).size(), 512u);
}
