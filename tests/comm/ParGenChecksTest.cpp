/*
 * Runs Controllo_Dati against a table that pairs a field of ParGenValues with texts it must
 * accept, texts it must refuse and the message of the refusal. The parameterised test takes one
 * row at a time and changes that field in an otherwise default set of values, so a refusal can be
 * traced to the row's own rule. A later test walks the same table from top to bottom, which makes
 * the order of the rows part of what is tested.
 */
#include "comm/ParGenChecks.h"

#include <gtest/gtest.h>
#include <vector>

using comm::ParGenValues;

namespace {

// One rule: the field it tests, values at and beyond its bounds, and its message.
struct RuleCase {
    const char* name;
    std::string ParGenValues::*field;
    std::vector<const char*> passing;
    std::vector<const char*> failing;
    int message;
    bool ParGenValues::*enable = nullptr; // the flag the rule depends on
};

using V = ParGenValues;
// The value is judged and not the length, so 00255 passes as 255 although it has five characters.
const std::vector<const char*> kBytePass{"0", "255", "000", "00255"};
// Texts that a lenient number parser would take, such as a leading space, a plus sign or 1.0, must
// be refused just like 256.
const std::vector<const char*> kByteFail{"-1", "256", "", "abc", " 1", "1 ", "+1", "1.0", "0x1"};

// Keep the rows in check order, because the first-failure test mends the fields in this order.
// ConsolePort has a hole inside its range: 9999 and 10001 pass, 10000 does not.
const RuleCase kRules[] = {
    {"IP1", &V::MTCPs_IP1, kBytePass, kByteFail, 469},
    {"IP2", &V::MTCPs_IP2, kBytePass, kByteFail, 470},
    {"IP3", &V::MTCPs_IP3, kBytePass, kByteFail, 471},
    {"IP4", &V::MTCPs_IP4, kBytePass, kByteFail, 472},
    {"SM1", &V::MTCPs_SUB1, kBytePass, kByteFail, 473},
    {"SM2", &V::MTCPs_SUB2, kBytePass, kByteFail, 474},
    {"SM3", &V::MTCPs_SUB3, kBytePass, kByteFail, 475},
    {"SM4", &V::MTCPs_SUB4, kBytePass, kByteFail, 476},
    {"GAT1", &V::MTCPs_GAT1, kBytePass, kByteFail, 477, &V::MTCPs_EN_GAT},
    {"GAT2", &V::MTCPs_GAT2, kBytePass, kByteFail, 478, &V::MTCPs_EN_GAT},
    {"GAT3", &V::MTCPs_GAT3, kBytePass, kByteFail, 479, &V::MTCPs_EN_GAT},
    {"GAT4", &V::MTCPs_GAT4, kBytePass, kByteFail, 480, &V::MTCPs_EN_GAT},
    {"DeviceId", &V::MODBUS_SLAVE_IDDEVICE, {"1", "247"}, {"0", "248", "", "-1", "ten"}, 587},
    {"ConsolePort",
     &V::DALI_CONSOLE_PORT,
     {"0", "9999", "10001", "65535"},
     {"10000", "65536", "-1", "", "2147483648"},
     466},
    {"TimeOut",
     &V::DALI_TIMEOUT,
     {"0", "3600000"},
     {"3600001", "-1", "", "1s"},
     557,
     &V::DALI_SWITCH_OFF},
};

class ControlloDatiTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ControlloDatiTest, BoundsOfTheRule) {
    const RuleCase& rule = GetParam();
    ParGenValues v;
    if (rule.enable) {
        v.*rule.enable = true;
    }
    for (const char* text : rule.passing) {
        v.*rule.field = text;
        EXPECT_EQ(comm::Controllo_Dati(v), std::nullopt) << '"' << text << '"';
    }
    for (const char* text : rule.failing) {
        v.*rule.field = text;
        EXPECT_EQ(comm::Controllo_Dati(v), (lang::Message{rule.message, {}})) << '"' << text << '"';
    }
    if (rule.enable) {
        // Without its flag the rule does not apply, whatever the field holds.
        v.*rule.enable = false;
        for (const char* text : rule.failing) {
            v.*rule.field = text;
            EXPECT_EQ(comm::Controllo_Dati(v), std::nullopt) << '"' << text << '"';
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ControlloDatiTest, ::testing::ValuesIn(kRules),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ControlloDati, DefaultsPass) {
    EXPECT_EQ(comm::Controllo_Dati(ParGenValues{}), std::nullopt);
}

TEST(ControlloDati, OnlyTheFirstFailureInCheckOrderCounts) {
    ParGenValues v;
    // With either flag off, its rules would stay silent and the walk below would get a later
    // message than it expects.
    v.MTCPs_EN_GAT = true;
    v.DALI_SWITCH_OFF = true;
    // Break every field, then mend them in check order: each step reports the next rule.
    for (const RuleCase& rule : kRules) {
        (v.*rule.field).assign(1, 'x');
    }
    for (const RuleCase& rule : kRules) {
        // A single 1 satisfies each rule, so once IP1 is mended 469 gives way to 470.
        EXPECT_EQ(comm::Controllo_Dati(v), (lang::Message{rule.message, {}})) << rule.name;
        (v.*rule.field).assign(1, '1');
    }
    EXPECT_EQ(comm::Controllo_Dati(v), std::nullopt);
}

TEST(ControlloDati, ListsAreNotTested) {
    ParGenValues v;
    v.MODBUS_SLAVE_BAUDRATE = -1;
    v.MODBUS_SLAVE_PARITY = 42;
    EXPECT_EQ(comm::Controllo_Dati(v), std::nullopt);
}

} // namespace
