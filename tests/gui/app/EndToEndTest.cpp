// A whole session as a user has it: a new configuration, its communication parameters, its DALI
// devices, rules and functions, then "Update Device UDP"; the images must say what the dialogs'
// rows said, field by field.

#include "dali/DaliGrids.h"
#include "dali/Numbers.h"
#include "gui/TableCells.h"
#include "gui/UiFixture.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/comm/TFParGen.h"
#include "gui/dali/TFDALI_Access.h"
#include "gui/update/TFBoot.h"
#include "image/Bytes.h"
#include "image/DaliTables.h"
#include "image/ImageBuilder.h"
#include "image/ParameterBlock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <bit>
#include <span>
#include <string>

using namespace testing_support::cells;
using testing_support::readFile;
using ui::Messages;

namespace fs = std::filesystem;

namespace {

// Fields inside the records, as the device reads them.
namespace rule_rec {
// The fields lie one after another without a hole, so an offset is the previous offset plus the
// previous size: 12 + 2 = 14 for the command, 14 + 1 = 15 for the reserved byte, 15 + 1 = 16 for
// the function. A field that grows moves those behind it.
constexpr std::size_t kWord = 0;      // 4: identification word
constexpr std::size_t kTimeSend = 4;  // 4
constexpr std::size_t kTimeOut = 8;   // 4
constexpr std::size_t kPosition = 12; // 2
constexpr std::size_t kCommand = 14;  // 1
constexpr std::size_t kReserved = 15; // 1
constexpr std::size_t kFunction = 16; // 4
} // namespace rule_rec
namespace fun_rec {
// Next, function and condition are single bytes at 0, 1 and 2. The value starts at 4, so byte 3
// belongs to none of the named fields.
constexpr std::size_t kNext = 0;
constexpr std::size_t kFunction = 1;
constexpr std::size_t kCondition = 2;
constexpr std::size_t kValue = 4; // 4: single precision
constexpr std::size_t kChannel = 8;
constexpr std::size_t kBrightness = 9;
} // namespace fun_rec
// The word of device i is at 4 + 2 * i, so device 10 is read at byte 24 and device 63 at byte 130.
constexpr std::size_t kDeviceWords = 4; // after the reserved word

// The identification word taken apart by its bits.
struct RuleIdentity {
    // From the lowest bit up: 8 bits of instance, 6 of channel, 4 of type, 1 of sensor, 10 of
    // event, 1 of twoBytes; bits 30 and 31 are not looked at. The sensor rule of this session
    // (instance 2, channel 12, type 4, sensor 1, twoBytes 1) is 0x20050C02.
    unsigned instance, channel, type, sensor, event, twoBytes;
    explicit RuleIdentity(std::uint32_t w)
        : instance(w & 0xFF), channel((w >> 8) & 0x3F), type((w >> 14) & 0x0F),
          sensor((w >> 18) & 0x01), event((w >> 19) & 0x3FF), twoBytes((w >> 29) & 0x01) {}
};

// The session runs under either regional decimal symbol: "12,5" is 12.5 under both.
class EndToEndTest : public testing_support::UiFixture, public ::testing::WithParamInterface<char> {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The unary plus turns each lambda into a plain function pointer, so both branches have
        // one type. GetParam() is asked here and not inside the lambdas, which must capture
        // nothing to convert.
        dali::setDecimalSymbolSource(GetParam() == '.' ? +[] { return std::string("."); }
                                                       : +[] { return std::string(","); });
    }
    // The source is set through a free function and not in this object, so it would outlast the
    // test; null takes the lambda out again. This override does not call the base: a TearDown
    // added to UiFixture has to be called from here.
    void TearDown() override { dali::setDecimalSymbolSource(nullptr); }

    // Valid after start(); `windows` keeps the ownership.
    QWidget* main() { return windows->FTessaroneFirmWare.get(); }
    // The click is handled before mouseClick returns, so with a button that opens a modal dialog
    // this comes back when the dialog has closed. The ASSERT leaves press() alone; the calling
    // test goes on with the failure recorded.
    void press(QWidget* window, const char* button) {
        QPushButton* b = child<QPushButton>(window, button);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Presses `opener` in the main window and runs `steps` in the modal dialog it opens. A
    // dialog still open after the steps (a failed step, a refused OK) is cancelled and reported,
    // so the test never waits on it.
    template <class F> void throughDialog(const char* opener, QDialog* dialog, F steps) {
        bool reached = false;
        // Queued before the button is pressed, because press() does not return while the dialog's
        // exec() runs. The zero timer fires inside that inner event loop, and `steps` runs there
        // while this function still waits in press().
        testing_support::whenModalShown([&, dialog](QWidget* modal) {
            // Compared by address: when another dialog has opened, the steps are skipped and that
            // dialog goes straight to the cancelling below.
            reached = modal == dialog;
            if (reached) {
                steps();
            }
            // Steps that ended with an accepted OK or a Cancel have hidden the dialog already, so
            // nothing is left to do here. The texts shown so far go into the failure, as they
            // usually tell why an OK was refused.
            if (modal != nullptr && modal->isVisible()) {
                ADD_FAILURE() << "the dialog of " << opener << " stayed open: "
                              << Messages::shownTexts().join('\n').toStdString();
                // Ends the dialog's exec(), which lets press() return. The cast relies on the
                // modal window being a QDialog.
                static_cast<QDialog*>(modal)->reject();
            }
        });
        press(main(), opener);
        EXPECT_TRUE(reached) << opener << " did not open its dialog";
        // Nothing in this test clears the list between steps, so a message from an earlier step
        // fails the later ones as well.
        EXPECT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
    }

    // Needs an open configuration, as the path starts at its folder. The chars are converted one
    // by one to unsigned bytes, so an address byte of 192 compares as 192 even where char is
    // signed.
    image::ImageBuffer image(const char* name) {
        const std::string bytes = readFile(state->Project_Dir / "bin" / name);
        return image::ImageBuffer(bytes.begin(), bytes.end());
    }
};

// Runs once for each decimal symbol with the same typed text and the same expected numbers. The
// tables of typed rows and of stored records belong together: a changed row needs its record, and
// often a count in the parameter block, changed too.
TEST_P(EndToEndTest, TheDialogsRowsReachTheImagesFieldByField) {
    start();
    main()->show();

    // Step 1: a new configuration.
    throughDialog("Btn_New", windows->FNew_Project.get(), [&] {
        QTest::keyClicks(child<QLineEdit>(windows->FNew_Project.get(), "E_New_Proj"), "Plant1");
        press(windows->FNew_Project.get(), "Btn_OK");
    });
    // An ASSERT, because the later steps and the paths of the images depend on this configuration
    // being the open one.
    ASSERT_EQ(state->Project_Dir, state->Projects_Dir / "Plant1");

    // Step 2: the communication parameters.
    TFParGen* parGen = windows->FParGen.get();
    throughDialog("Btn_Prm_Gen", parGen, [&] {
        // The first two address fields are left as the new configuration has them; together with 5
        // and 77 the block is later expected to hold 192.168.5.77.
        for (const auto& [name, value] :
             {std::pair{"E_IP3", "5"}, {"E_IP4", "77"}, {"E_ID_Modbus_Slave", "17"}}) {
            QLineEdit* e = child<QLineEdit>(parGen, name);
            // Typing replaces a selection; without it the digits would be added to the value
            // already in the field.
            e->selectAll();
            QTest::keyClicks(e, value);
        }
        // Both keys arrive within Qt's keyboard search interval, so the list looks for one prefix
        // "96" and not for "9" and then "6".
        QComboBox* baud = child<QComboBox>(parGen, "CB_Baud_Modbus_Slave");
        QTest::keyClicks(baud, "96"); // the list's own search, as at the keyboard
        EXPECT_EQ(baud->currentText(), "9600");
        // Aimed near the left edge, where the check mark is: a QCheckBox reacts on its mark and
        // text, and the centre of a wide one can lie beyond both.
        QTest::mouseClick(child<QCheckBox>(parGen, "CB_DALI_En_DALI2"), Qt::LeftButton, {},
                          QPoint(6, 8));
        press(parGen, "Btn_OK");
    });

    // Step 3: devices, functions and rules.
    TFDALI_Access* dali = windows->FDALI_Access.get();
    throughDialog("Btn_DALI_Access", dali, [&] {
        auto* pages = child<QTabWidget>(dali, "PC_DALI");
        QTableView* devices = child<QTableView>(dali, "ACG_DALI_Device");
        for (int device : {0, 3, 10, 63}) {
            // Row 0 is not a device, so device i stands in row i + 1. In the lines below, rows 4
            // and 64 are therefore devices 3 and 63, and rows 1 and 11 are devices 0 and 10.
            clickCell(devices, device + 1, dali::dev::kEnable);
        }
        clickCell(devices, 4, dali::dev::kMinMax);
        clickCell(devices, 64, dali::dev::kMinMax);
        choose(devices, 1, dali::dev::kRecallLevel, "Recall Min-Max Level for Switch");
        choose(devices, 11, dali::dev::kRecallLevel, "Recall Old Value Level for Switch");

        // The functions come before the rules, because the rules pick them from a list by number
        // and Mnemonic, such as "1 - Scale".
        pages->setCurrentIndex(2);
        QTableView* acg = child<QTableView>(dali, "ACG");
        choose(acg, 1, dali::fun::kFunction, "Multiplication");
        choose(acg, 1, dali::fun::kCondition, "When Greater to Value");
        typeInList(acg, 1, dali::fun::kValue, "12,5");
        choose(acg, 1, dali::fun::kChannel, "DALI Channel 7");
        type(acg, 1, dali::fun::kBrightness, "100");
        // Links function 1 to function 2; this number is expected unchanged in the first byte of
        // record 1.
        type(acg, 1, dali::fun::kNextFunction, "2");
        type(acg, 1, dali::fun::kMnemonic, "Scale");
        choose(acg, 2, dali::fun::kFunction, "Toggle");
        choose(acg, 2, dali::fun::kValue, "Short Press"); // sets "When Equal to Value"
        choose(acg, 2, dali::fun::kChannel, "DALI Group 5");
        type(acg, 2, dali::fun::kBrightness, "200");
        type(acg, 2, dali::fun::kMnemonic, "Hall group");
        // No condition was chosen in row 2, so this text comes from the choice of "Short Press".
        EXPECT_EQ(text(acg, 2, dali::fun::kCondition), "When Equal to Value");

        pages->setCurrentIndex(1); // the rules' function list follows the Mnemonics
        QTableView* asg = child<QTableView>(dali, "ASG");
        struct Rule {
            const char* devSen;
            const char* type;
            const char* channel;
            const char* instance;
            const char* command;
            const char* timeSend;
            const char* timeOut;
            const char* function;
            const char* position;
            const char* numBytes; // nullptr: left empty
        };
        // The middle rule is switched off below and has the highest position, 30. If it were still
        // counted, the block would say 3 rules and 31 positions instead of 2 and 10.
        const Rule rules[] = {
            {"Device", "Led Lamp", "3", "0", "160", "1000", "5000", "1 - Scale", "4", nullptr},
            {"Device", "Dimmer", "9", "0", "0", "0", "0", "0 - None", "30", nullptr},
            {"Sensor", "Light Sensor", "12", "2", "140", "500", "3000", "2 - Hall group", "9", "2"},
        };
        // r is the table row, which starts at 1, while the array starts at 0.
        for (int r = 1; const Rule& rule : rules) {
            choose(asg, r, dali::rule::kDevSen, rule.devSen);
            choose(asg, r, dali::rule::kType, rule.type);
            type(asg, r, dali::rule::kChannelNumber, rule.channel);
            type(asg, r, dali::rule::kInstance, rule.instance);
            type(asg, r, dali::rule::kCommand, rule.command);
            type(asg, r, dali::rule::kTimeSend, rule.timeSend);
            type(asg, r, dali::rule::kTimeOut, rule.timeOut);
            choose(asg, r, dali::rule::kFunction, rule.function);
            type(asg, r, dali::rule::kPosition, rule.position);
            if (rule.numBytes != nullptr) {
                choose(asg, r, dali::rule::kNumBytes, rule.numBytes);
            }
            ++r;
        }
        // One click switches the rule off: the row was already on, although the loop above never
        // ticked it.
        clickCell(asg, 2, dali::rule::kEnable); // the middle rule is kept but off
        EXPECT_FALSE(ticked(asg, 2, dali::rule::kEnable));
        press(dali, "Btn_OK");
    });

    // Step 4: "Update Device UDP" writes the images, then opens the update dialog.
    throughDialog("Btn_CreateBin", windows->FBoot.get(),
                  [&] { press(windows->FBoot.get(), "Btn_Cancel"); });
    ASSERT_TRUE(Messages::shown().isEmpty()) << Messages::shownTexts().join('\n').toStdString();
    const image::ImageBuffer bank = image(image::kBankFile);
    const image::ImageBuffer esp1 = image(image::kEsp32FirstFile);
    const image::ImageBuffer esp2 = image(image::kEsp32SecondFile);
    // The sizes are asserted before any section is cut out, because subspan() beyond the end of a
    // span is undefined behaviour.
    ASSERT_EQ(bank.size(), image::kBankSize);
    ASSERT_EQ(esp1.size(), image::kEsp32FirstSize);
    ASSERT_EQ(esp2.size(), image::kEsp32SecondSize);

    // The parameter block, in both of its copies.
    using namespace image::par;
    const std::span<const std::uint8_t> bankBytes(bank);
    // In bank.bin the block is a section at its own offset; bank_ESP32_1.bin is read as the block
    // itself, from byte 0. The same field offsets serve both.
    for (const auto& [where, block] :
         {std::pair{"bank.bin",
                    bankBytes.subspan(image::kBankParameterBlock, image::kParameterBlockSize)},
          {"bank_ESP32_1.bin", std::span<const std::uint8_t>(esp1)}}) {
        SCOPED_TRACE(where);
        EXPECT_EQ(block[kIpAddress + 0], 192);
        EXPECT_EQ(block[kIpAddress + 1], 168);
        EXPECT_EQ(block[kIpAddress + 2], 5);
        EXPECT_EQ(block[kIpAddress + 3], 77);
        EXPECT_EQ(image::get32(block, kBaudRate), 9600u);
        EXPECT_EQ(image::get32(block, kModbusDeviceId), 17u);
        // The whole word is compared, so a further flag that is set fails the test too.
        EXPECT_EQ(image::get32(block, kDaliFlags), kFlagDali2Enabled);
        EXPECT_EQ(image::get32(block, kEnabledRuleCount), 2u);   // the rule that is off is left out
        EXPECT_EQ(image::get32(block, kRulePositionCount), 10u); // highest enabled position + 1
        // The length is passed because a string made from the literal alone would end at the first
        // zero byte. The literal has nine bytes with its closing zero, which is the most
        // kVersionTextSize may ask for here.
        EXPECT_EQ(std::string(block.begin() + kVersionText,
                              block.begin() + kVersionText + kVersionTextSize),
                  std::string("1.400\0\0\0", kVersionTextSize));
        EXPECT_EQ(image::get32(block, kChecksum), image::parameterChecksum(block));
    }
    // This field is checked outside the loop, as it is the one expected to differ: each copy
    // points to the rule table in its own processor's address space.
    EXPECT_EQ(image::get32(bankBytes.subspan(image::kBankParameterBlock), kRuleTableAddress),
              image::kMainProcessorAddresses.ruleTable);
    EXPECT_EQ(image::get32(esp1, kRuleTableAddress), image::kEsp32Addresses.ruleTable);

    // The DALI tables: identical in bank.bin and bank_ESP32_2.bin.
    const auto section = [](const image::ImageBuffer& b, std::size_t at, std::size_t size) {
        // A view into the buffer, not a copy: the images must stay alive and unchanged while the
        // sections are in use.
        return std::span<const std::uint8_t>(b).subspan(at, size);
    };
    const auto bankRules = section(bank, image::kBankRuleTable, image::kRuleTableSize);
    const auto bankFunctions = section(bank, image::kBankFunctionTable, image::kFunctionTableSize);
    const auto bankDevices = section(bank, image::kBankDeviceTable, image::kDeviceTableSize);
    // ranges::equal compares lengths as well as bytes. Once the three tables match, reading the
    // records from the bank's copy covers both files.
    EXPECT_TRUE(std::ranges::equal(bankRules,
                                   section(esp2, image::kEsp32RuleTable, image::kRuleTableSize)));
    EXPECT_TRUE(std::ranges::equal(
        bankFunctions, section(esp2, image::kEsp32FunctionTable, image::kFunctionTableSize)));
    EXPECT_TRUE(std::ranges::equal(
        bankDevices, section(esp2, image::kEsp32DeviceTable, image::kDeviceTableSize)));

    // Device words: enabled, Min-Max Value and Recall Level as ticked and chosen.
    using namespace image::device;
    // Goes through all addressing indexes, not just the four that were ticked, so a tick stored
    // for the wrong device shows both as a missing word and as an unexpected one.
    for (std::size_t i = 0; i < image::codes::kAddressingIndexes; ++i) {
        std::uint16_t expected = 0;
        switch (i) {
        case 0:
            expected = kEnabled | kRecallMinMax;
            break;
        case 3:
        case 63:
            expected = kEnabled | kMinMaxValue;
            break;
        case 10:
            expected = kEnabled | kRecallOldValue;
            break;
        default:
            break;
        }
        EXPECT_EQ(image::get16(bankDevices, kDeviceWords + 2 * i), expected) << "device " << i;
    }

    // Rule records: the two enabled rules, in table order, without a gap for the one that is off.
    struct StoredRule {
        unsigned instance, channel, type, sensor, twoBytes;
        std::uint32_t timeSend, timeOut;
        std::uint16_t position;
        int command;
        std::uint32_t function;
    };
    // Record 0 is the first typed rule and record 1 the third. List texts have become codes, and
    // "2 - Hall group" has become 2, the index of its function record.
    const StoredRule stored[] = {
        {0, 3, 6 /* Led Lamp */, 0, 0, 1000, 5000, 4, 160, 1},
        {2, 12, 4 /* Light Sensor */, 1, 1, 500, 3000, 9, 140, 2},
    };
    for (std::size_t k = 0; k < std::size(stored); ++k) {
        SCOPED_TRACE("rule record " + std::to_string(k));
        const auto rec = bankRules.subspan(k * image::kRuleRecordSize, image::kRuleRecordSize);
        const StoredRule& s = stored[k];
        const RuleIdentity id(image::get32(rec, rule_rec::kWord));
        EXPECT_EQ(id.instance, s.instance);
        EXPECT_EQ(id.channel, s.channel);
        EXPECT_EQ(id.type, s.type);
        EXPECT_EQ(id.sensor, s.sensor);
        EXPECT_EQ(id.event, 0u); // the dialog writes no event
        EXPECT_EQ(id.twoBytes, s.twoBytes);
        EXPECT_EQ(image::get32(rec, rule_rec::kTimeSend), s.timeSend);
        EXPECT_EQ(image::get32(rec, rule_rec::kTimeOut), s.timeOut);
        EXPECT_EQ(image::get16(rec, rule_rec::kPosition), s.position);
        // Widened to int so that a failure prints a number and not a character.
        EXPECT_EQ(int{rec[rule_rec::kCommand]}, s.command);
        EXPECT_EQ(int{rec[rule_rec::kReserved]}, 0);
        EXPECT_EQ(image::get32(rec, rule_rec::kFunction), s.function);
    }
    // The third record must be empty: a rule that was stored although it is off would leave bytes
    // there.
    EXPECT_TRUE(std::ranges::all_of(bankRules.subspan(2 * image::kRuleRecordSize),
                                    [](std::uint8_t b) { return b == 0; }));

    // Function records: record 0 is "no function", then the rows in order.
    struct StoredFunction {
        int next, function, condition;
        float value;
        int channel, brightness;
    };
    // With record 0 taken, the row number is also the record index, so `next` and a rule's
    // function need no conversion. Group 5 is stored as 5 + 63 = 68 in the same byte that holds 7
    // for channel 7.
    const StoredFunction functions[] = {
        {0, 0, 0, 0.0f, 0, 0},
        {2, 1 /* Multiplication */, 3 /* Greater */, 12.5f, 7, 100},
        {0, 20 /* Toggle */, 1 /* Equal */, 2.0f /* Short Press */, 5 + 63 /* Group 5 */, 200},
    };
    for (std::size_t n = 0; n < std::size(functions); ++n) {
        SCOPED_TRACE("function record " + std::to_string(n));
        const auto rec =
            bankFunctions.subspan(n * image::kFunctionRecordSize, image::kFunctionRecordSize);
        const StoredFunction& f = functions[n];
        EXPECT_EQ(int{rec[fun_rec::kNext]}, f.next);
        EXPECT_EQ(int{rec[fun_rec::kFunction]}, f.function);
        EXPECT_EQ(int{rec[fun_rec::kCondition]}, f.condition);
        // The four bytes are read as an integer and their bits taken as a float. Exact comparison
        // works because 12.5 and 2.0 have exact binary forms.
        EXPECT_EQ(std::bit_cast<float>(image::get32(rec, fun_rec::kValue)), f.value);
        EXPECT_EQ(int{rec[fun_rec::kChannel]}, f.channel);
        EXPECT_EQ(int{rec[fun_rec::kBrightness]}, f.brightness);
    }
    EXPECT_TRUE(std::ranges::all_of(bankFunctions.subspan(3 * image::kFunctionRecordSize),
                                    [](std::uint8_t b) { return b == 0; }));

    // Opened again, the dialog shows the rows as they were typed.
    throughDialog("Btn_DALI_Access", dali, [&] {
        QTableView* acg = child<QTableView>(dali, "ACG");
        // The comma is still there in the run with the point as well: the cell shows the text as
        // typed, not a number written out anew.
        EXPECT_EQ(text(acg, 1, dali::fun::kValue), "12,5");
        EXPECT_EQ(text(acg, 2, dali::fun::kChannel), "DALI Group 5");
        EXPECT_FALSE(ticked(child<QTableView>(dali, "ASG"), 2, dali::rule::kEnable));
        press(dali, "Btn_Cancel");
    });
}

INSTANTIATE_TEST_SUITE_P(RegionalSeparator, EndToEndTest, ::testing::Values(',', '.'),
                         [](const ::testing::TestParamInfo<char>& p) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so the symbols themselves cannot be used.
                             return p.param == '.' ? std::string("Point") : std::string("Comma");
                         });

} // namespace
