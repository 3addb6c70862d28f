#pragma once

#include "comm/ParGenDocument.h"

#include <array>

// The Set Communication dialog's texts by string-table entry and the order in which it shows
// the entries: the window takes its captions from here, and so does the as-built report.
namespace comm {

// The three boxes, top to bottom, and their captions.
enum class ParGenGroup : int { ModbusSlave, Dali, Ethernet };
inline constexpr std::array<int, 3> kBoxCaptions{580, 463, 468};
inline constexpr int kCollapseHint = 409;
inline constexpr int kExpandHint = 410;

// Labels standing before their fields.
inline constexpr int kLabelBaudRate = 581;
inline constexpr int kLabelParity = 582;
inline constexpr int kLabelIdDevice = 583;
inline constexpr int kLabelConsolePort = 464;
inline constexpr int kLabelTimeout = 554;
inline constexpr int kLabelIpAddress = 405;
inline constexpr int kLabelSubnetMask = 406;

// The caption (0: none; check boxes carry their own) and the hint of each entry's control,
// in entry order.
struct ParGenControlTexts {
    int text;
    int hint;
};
inline constexpr std::array<ParGenControlTexts, kParGenEntryCount> kControlTexts{{
    {0, 427},     {0, 428}, {0, 429},   {0, 430}, {0, 431},     {0, 432},     {0, 433}, {0, 434},
    {407, 435},   {0, 436}, {0, 437},   {0, 438}, {0, 439},     {0, 584},     {0, 585}, {0, 586},
    {1264, 1265}, {0, 465}, {553, 555}, {0, 556}, {1290, 1291}, {1292, 1293},
}};

// One line of the dialog: its box, the text in front of it (a label, or the check box's own
// caption; 0 for the gateway bytes under their check box) and its entries: one control, or the
// four byte fields of an address.
struct ParGenLine {
    ParGenGroup box;
    int label;
    ParGenEntry first;
    int count;
};
inline constexpr std::array<ParGenLine, 13> kDialogLines{{
    {ParGenGroup::ModbusSlave, kLabelBaudRate, ParGenEntry::MODBUS_SLAVE_BAUDRATE, 1},
    {ParGenGroup::ModbusSlave, kLabelParity, ParGenEntry::MODBUS_SLAVE_PARITY, 1},
    {ParGenGroup::ModbusSlave, kLabelIdDevice, ParGenEntry::MODBUS_SLAVE_IDDEVICE, 1},
    {ParGenGroup::ModbusSlave, 1264, ParGenEntry::MODBUS_SLAVE_DALI_MAP, 1},
    {ParGenGroup::Dali, kLabelConsolePort, ParGenEntry::DALI_CONSOLE_PORT, 1},
    {ParGenGroup::Dali, 553, ParGenEntry::DALI_SWITCH_OFF, 1},
    {ParGenGroup::Dali, kLabelTimeout, ParGenEntry::DALI_TIMEOUT, 1},
    {ParGenGroup::Dali, 1290, ParGenEntry::DALI_DISABLE_SCAN, 1},
    {ParGenGroup::Dali, 1292, ParGenEntry::DALI_ENABLE_DALI_2, 1},
    {ParGenGroup::Ethernet, kLabelIpAddress, ParGenEntry::MTCPs_IP1, 4},
    {ParGenGroup::Ethernet, kLabelSubnetMask, ParGenEntry::MTCPs_SUB1, 4},
    {ParGenGroup::Ethernet, 407, ParGenEntry::MTCPs_EN_GAT, 1},
    {ParGenGroup::Ethernet, 0, ParGenEntry::MTCPs_GAT1, 4},
}};

} // namespace comm
