/*
 * Drives CSV export and import of the DALI tables entirely in memory, where only the language
 * files come from disk. In the round trips a configuration goes through exported() into one file
 * per table, back through import() into a second or the same configuration, and documents() turns
 * both ends into XML text to compare. The other tests give import() hand-written text and check
 * the rows it fills or the refusals it returns. They share the one Languages object: import() may
 * meet headers in any of its languages, while refusals are put into words in English.
 */
#include "dali/DaliCsv.h"

#include "dali/DaliChecks.h"
#include "dali/DaliLists.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

using dali::DaliTable;
using dali::csv::ImportFile;
using dali::csv::Refusal;

// Ends in a slash because a language's name and ".lng" are appended to it directly.
const std::string kLanguages = TESSARON_EXAMPLES_DIR "/../languages/";

// The built-in English table, and the shipped languages whose headers import knows.
struct Languages {
    lang::StringTable english;
    // Owns the loaded tables. They are held by pointer so that the addresses kept in `all` stay
    // good while this vector grows.
    std::vector<std::unique_ptr<lang::StringTable>> shipped;
    // The order is relied on by index: 0 is English, 1 German, 2 Italian. It points into this very
    // object, so a copy of Languages would still point at the first one's English table.
    std::vector<const lang::StringTable*> all;
    Languages() {
        english.Fill_English_Table();
        all.push_back(&english);
        for (const char* name : {"Deutsch", "Italiano"}) {
            auto t = std::make_unique<lang::StringTable>();
            t->Fill_English_Table();
            // A file that fails to load marks the test as failed, but its table is still added
            // below, so the indexes of `all` do not shift.
            EXPECT_TRUE(t->Load_Language_File(kLanguages + name + ".lng"));
            all.push_back(t.get());
            shipped.push_back(std::move(t));
        }
    }
};

// Built on the first call, which comes from inside a running test, so the expectation in the
// constructor has a test to report to. Later calls reuse the loaded tables.
const Languages& languages() {
    static const Languages l;
    return l;
}

// The documents as the dialog's writer gives them.
std::pair<std::string, std::string> documents(const dali::DaliAccessValues& v) {
    // Comparing the XML text covers the functions beyond the table's last row as well, since
    // moreFunctions goes into the second document.
    return {dali::daliAccessXml(v.devices),
            dali::dali2AccessXml(v.functions, v.rules, v.moreFunctions)};
}

// Writes the tables listed in kTableFiles in one language and with one separator, under their own
// file names, which a refusal then repeats.
std::vector<ImportFile> exported(const dali::DaliAccessValues& v, const lang::StringTable& t,
                                 char separator) {
    std::vector<ImportFile> files;
    for (const auto& f : dali::csv::kTableFiles) {
        files.push_back(
            {std::string(f.fileName), dali::csv::exportTable(f.table, v, t, separator)});
    }
    return files;
}

// Offers the headers of all the languages at once, so a test need not say which one a file was
// written in. An empty result means that nothing was refused.
std::vector<Refusal> import(const std::vector<ImportFile>& files, dali::DaliAccessValues& into) {
    return dali::csv::importTables(files, languages().all, languages().english, '.', into);
}

// One line for each refusal, in the order import gave them. It serves as the failure message and,
// in one test, as the exact text expected.
std::string describe(const std::vector<Refusal>& refusals) {
    std::string out;
    for (const Refusal& r : refusals) {
        out += dali::csv::refusalText(languages().english, r) + "\n";
    }
    return out;
}

// A configuration with random values in every field, as the dialog's lists and typing give
// them, that passes the dialog's checks. `counts` picks the numbers of functions and rules:
// 0 none, 1 the table's full count, 2 a random count.
class Generator {
public:
    // One seed gives one sequence of draws, so a seed named in a failure message can be run again
    // alone.
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Functions are made before rules because a rule's Function cell quotes the mnemonic of a
    // function already filled in.
    dali::DaliAccessValues make(int counts) {
        dali::DaliAccessValues v;
        for (auto& d : v.devices) {
            d.enable = pick({"Y", "N"});
            d.minMax = pick({"Y", "N"});
            d.recallLevel = std::string(dali::kRecallLevels[below(3)]);
        }
        // The random count runs from 1 to 40, so only `counts` 0 gives an empty table. Rows are
        // filled from the first without gaps.
        const int functions = counts == 0 ? 0 : counts == 1 ? dali::kFunctionRows : 1 + below(40);
        const int rules = counts == 0 ? 0 : counts == 1 ? dali::kRuleRows : 1 + below(40);
        for (int i = 0; i < functions; ++i) {
            dali::FunctionRow& f = v.functions[static_cast<std::size_t>(i)];
            f.function = std::string(dali::kFunctionTexts[next(11)]);
            if (below(2) == 0) {
                // An event from the list brings its own condition, so the two are taken from the
                // same entry. A plain number, in the other branch, is paired with one of the nine
                // conditions drawn separately.
                const auto& e = dali::kEventList[next(17)];
                f.value = std::string(e.text);
                f.condition = std::string(e.condition);
            } else {
                f.value = number();
                f.condition = std::string(dali::kConditionTexts[next(9)]);
            }
            f.channel = below(5) == 0 ? "" : dali::channelTexts()[next(81)];
            f.val = below(4) == 0 ? "" : std::to_string(below(256));
            // Functions are numbered from 1 and 0 is allowed too, so with 5 functions this draws 0
            // to 5 and never points past the last one filled.
            f.nextFunction = below(4) == 0 ? "" : std::to_string(below(functions + 1));
            f.mnemonic = text();
        }
        for (int i = 0; i < rules; ++i) {
            dali::RuleRow& r = v.rules[static_cast<std::size_t>(i)];
            r.enable = below(4) != 0;
            // The type has to come from the list that belongs to Dev/Sen: import refuses a Sensor
            // whose type is "Led Lamp", for example.
            const bool sensor = below(2) == 0;
            r.deviceSensor = sensor ? "Sensor" : "Device";
            r.type = sensor ? std::string(dali::kSensorTypes[next(7)])
                            : std::string(dali::kDeviceTypes[next(10)]);
            // Gives 0 to 63, the whole range a channel may have; 64 is refused in a case further
            // down.
            r.channelNumber = std::to_string(below(64));
            r.instance = std::to_string(below(256));
            r.command = std::to_string(below(256));
            // The upper bound is exclusive, so the times run from 0 to 100000000 inclusive.
            r.timeSend = std::to_string(below(100000001));
            r.timeOut = std::to_string(below(100000001));
            // 0 means no function, and it is the only possible draw when there are none, so
            // functions[k - 1] stays in range. A k of 3 gives "3 - " and the mnemonic of
            // functions[2], with whatever quotes, separators and line breaks that text holds.
            const int k = below(functions + 1);
            r.function = below(5) == 0 ? ""
                         : k == 0      ? "0 - None"
                                       : std::to_string(k) + " - " +
                                        v.functions[static_cast<std::size_t>(k - 1)].mnemonic;
            r.position = std::to_string(below(dali::kMaxPosition + 1));
            r.numBytes = pick({"", "1", "2"});
            r.mnemonic = text();
            // Comes last so that it replaces the valid channel drawn above. "99" or "x" would be
            // refused in an enabled rule, but has to survive the round trip in a disabled one.
            if (!r.enable) {
                r.channelNumber = pick({"99", "", "x", "-1"}); // not checked, kept as it is
            }
        }
        return v;
    }

private:
    // Gives 0 to n - 1. n must be above 0, as the remainder is undefined for 0; this is why
    // callers with a count that may be 0 add 1 to it.
    int below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    // Cycles through a list so that every item comes up, from a random start.
    std::size_t next(std::size_t n) { return (m_turn++ + m_random() % 2) % n; }
    // The list must not be empty, since its size is handed to below().
    std::string pick(std::initializer_list<const char*> texts) {
        return *(texts.begin() + below(static_cast<int>(texts.size())));
    }
    // Gives a whole number or one with a point or a comma, such as "-4210,57". The comma forces
    // quotes in a comma-separated file, and the minus sign is one of the leading characters that
    // export protects.
    std::string number() {
        std::string n = (below(3) == 0 ? "-" : "") + std::to_string(below(100000));
        if (below(2) == 0) {
            n += pick({".", ","}) + std::to_string(below(1000));
        }
        return n;
    }
    // Free text with what a spreadsheet file must carry: separators, quotes, line breaks,
    // blanks at the ends, a leading formula sign or apostrophe, letters beyond ASCII.
    std::string text() {
        static const char* const pieces[] = {"Hall", " ",  ";", ",",        "\"",   "\n", "\r\n",
                                             "\t",   "=",  "+", "-",        "@",    "'",  "Küche",
                                             "€",    "灯", "1", "=SUM(A1)", "\"\"", "'"};
        std::string t;
        // No pieces at all gives an empty text. The pieces "'" and "=" in a row give a text that
        // looks like one export has already protected, and its own apostrophe still has to come
        // back.
        const int n = below(6);
        for (int i = 0; i < n; ++i) {
            t += pieces[below(static_cast<int>(std::size(pieces)))];
        }
        return t;
    }

    std::mt19937 m_random;
    // One counter for all the lists, so which item a list gives also depends on the calls made for
    // other lists in between.
    std::size_t m_turn = 0;
};

// The remainders of the seed choose the mix. Seed 1 is full tables in German with semicolons, seed
// 2 random counts in Italian with commas, seed 3 empty tables in English with semicolons, and seed
// 4 is like seed 1 but with commas.
TEST(DaliCsv, ExportThenImportGivesTheSameDocumentsForGeneratedConfigurations) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        Generator generate(seed);
        const dali::DaliAccessValues original = generate.make(static_cast<int>(seed % 3));
        const lang::StringTable& language = *languages().all[seed % 3];
        const char separator = seed % 2 ? ';' : ',';
        const auto files = exported(original, language, separator);

        // Into an empty configuration: every value goes through its cell's rules.
        auto fresh = std::make_unique<dali::DaliAccessValues>();
        // Refusals are checked before the documents, so that a failure shows the cell at fault and
        // not just two long XML texts that differ.
        auto refusals = import(files, *fresh);
        ASSERT_TRUE(refusals.empty()) << "seed " << seed << "\n" << describe(refusals);
        EXPECT_EQ(documents(*fresh), documents(original)) << "seed " << seed;

        // Into the configuration itself, as the command does after exporting it.
        auto same = std::make_unique<dali::DaliAccessValues>(original);
        // Here the cells already hold the values being read. The target is a copy, which leaves
        // `original` untouched for the comparison.
        refusals = import(files, *same);
        ASSERT_TRUE(refusals.empty()) << "seed " << seed << "\n" << describe(refusals);
        EXPECT_EQ(documents(*same), documents(original)) << "seed " << seed;
    }
}

// The target is the configuration that was exported, so the odd values are already in the cells
// they are read into. An empty target would not show this: "1 - x" with no such function is
// refused in a case below.
TEST(DaliCsv, ValuesTheDialogHoldsButNoListOffersSurviveTheRoundTrip) {
    // Read from a document: a Type in other letter case (the check takes it), a rule naming a
    // function by a Mnemonic since changed, functions after the table's last.
    auto v = std::make_unique<dali::DaliAccessValues>();
    v->functions[0] = {"Toggle", "When Equal to Value", "Short Press", "", "", "", "Hall"};
    v->rules[0].deviceSensor = "Device";
    v->rules[0].type = "led lamp";
    v->rules[0].function = "1 - Corridor";
    v->rules[0].channelNumber = v->rules[0].instance = v->rules[0].command = "0";
    v->rules[0].timeSend = v->rules[0].timeOut = v->rules[0].position = "0";
    v->moreFunctions.push_back({"Toggle", "No Condition", "1", "", "", "", "after"});
    const auto before = documents(*v);
    // The export is finished before import starts to write, since it is an argument of the call,
    // so using the same object for both is sound.
    const auto refusals = import(exported(*v, languages().english, ';'), *v);
    ASSERT_TRUE(refusals.empty()) << describe(refusals);
    EXPECT_EQ(documents(*v), before);
}

TEST(DaliCsv, ExportWritesTheDialogsHeadersAndProtectsFormulas) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    v->functions[0] = {"Toggle", "No Condition", "-5", "", "", "", "=HYPERLINK(\"x\";\"y\")"};
    v->functions[2].mnemonic = "third";
    const std::string functions =
        dali::csv::exportTable(DaliTable::Functions, *v, *languages().all[1], ';');
    // The file starts with the three bytes of the UTF-8 byte order mark. The value -5 and the
    // formula get an apostrophe in front, and the formula is also quoted, with its inner quotes
    // doubled, because it holds quotes and the separator. Row 2 is empty but written, so that
    // "third" keeps its place as row 3; nothing follows the last filled row.
    EXPECT_EQ(functions, "\xEF\xBB\xBF"
                         "Nr.;Funktion;Bedingung;Ereignis / Wert;Kanal;Helligkeit;Nächste Funktion;"
                         "Beschreibung\r\n"
                         "1;Toggle;No Condition;'-5;;;;\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\"\r\n"
                         "2;;;;;;;\r\n"
                         "3;;;;;;;third\r\n")
        << functions;
    const std::string rules =
        dali::csv::exportTable(DaliTable::Rules, *v, languages().english, ',');
    // Skips the byte order mark. The comparison covers all the rest of the file, so it also shows
    // that a table with no filled rules gives the header line alone.
    EXPECT_EQ(rules.substr(3), "N,Enable,Dev/Sen,Type,Ch. Number,Instance,Command,Time Send,"
                               "TimeOut,Function,Position,Num Bytes,Mnemonic\r\n");
}

// The columns are found by their headers alone, with no number column and a file name that tells
// nothing of the table. The number 1,5 must be quoted here because the comma separates the cells.
TEST(DaliCsv, GermanHeadersInAnyOrderCommasAndBlankLinesAreRead) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    const std::string file = "Beschreibung,Nächste Funktion,Funktion,Bedingung,Ereignis / "
                             "Wert,Kanal,Helligkeit\n\n"
                             "Hall,0,Toggle,When Equal to Value,Short Press,DALI Group 2,\r\n"
                             "  ,,,,,,\n"
                             "\"Two\nlines\",,Set Out,No Condition,\"1,5\",,200\n";
    const auto refusals = import({{"plan.csv", file}}, *v);
    ASSERT_TRUE(refusals.empty()) << describe(refusals);
    EXPECT_EQ(v->functions[0], (dali::FunctionRow{"Toggle", "When Equal to Value", "Short Press",
                                                  "DALI Group 2", "", "0", "Hall"}));
    // Second in the table although two lines without content stand in the file before it: neither
    // the empty line nor the one with only blanks and commas takes up a row. The line break inside
    // the quotes belongs to the mnemonic and does not end the row.
    EXPECT_EQ(v->functions[1],
              (dali::FunctionRow{"Set Out", "No Condition", "1,5", "", "200", "", "Two\nlines"}));
    EXPECT_EQ(v->functions[2], dali::FunctionRow{});
}

std::string rulesFile(const std::string& line2) {
    return "N;Enable;Dev/Sen;Type;Ch. Number;Instance;Command;Time Send;TimeOut;Function;"
           "Position;Num Bytes;Mnemonic\n"
           "1;Y;Sensor;Push Button;12;0;0;100;1000;0 - None;0;1;ok\n" +
           line2 + "\n";
}

TEST(DaliCsv, EveryRefusalNamesItsLineAndColumn) {
    struct Case {
        const char* name;
        std::string file;
        std::string contents;
        int line;
        // Counted from 1 as the cells stand in the file, the number column included, so Type is 4
        // in a rules file. 0 stands for a refusal of the line or file as a whole, such as a
        // missing column.
        int column;
        std::string reason; // the start of the refusal's reason
    };
    const lang::StringTable& en = languages().english;
    const auto t = [&en](int index) { return en.text(index); };
    // Each case has one thing wrong. "Led Lamp" is a device type, so only the Sensor row refuses
    // it; "1O0" has a letter O in the middle; "enable" repeats "Enable" because letter case does
    // not matter in headers; and the row numbered 7 stands where row 2 belongs.
    const Case cases[] = {
        {"type outside the list", "rules.csv",
         rulesFile("2;Y;Sensor;Led Lamp;12;0;0;100;1000;0 - None;0;1;lamp"), 3, 4,
         t(lang::added::kCsvNotInList) + "Led Lamp"},
        {"channel past 63", "rules.csv",
         rulesFile("2;Y;Device;Led Lamp;64;0;0;100;1000;0 - None;0;;lamp"), 3, 5,
         lang::formatMessage(t(2531), {2})},
        {"bad number", "rules.csv",
         rulesFile("2;Y;Device;Led Lamp;3;0;0;1O0;1000;0 - None;0;;lamp"), 3, 8,
         lang::formatMessage(t(2533), {2})},
        {"bad event or value", "functions.csv",
         "N;Function;Condition;Event / Value;Channel;Brightness;Next Function;Mnemonic\n"
         "1;Toggle;No Condition;2.5.1;;;;x\n",
         2, 4, lang::formatMessage(t(2551), {1})},
        {"not a check box's value", "rules.csv",
         rulesFile("2;yes;Device;Led Lamp;3;0;0;1;1000;0 - None;0;;lamp"), 3, 2,
         t(lang::added::kCsvNotAFlag) + "yes"},
        {"unknown header", "rules.csv",
         "N;Enable;Dev/Sen;Type;Ch. Number;Instance;Command;Time Send;TimeOut;Function;"
         "Position;Num Bytes;Mnemonic;Room\n",
         1, 14, t(lang::added::kCsvUnknownHeader) + "Room"},
        {"a header of another table", "rules.csv",
         "N;Enable;Dev/Sen;Type;Ch. Number;Instance;Command;Time Send;TimeOut;Function;"
         "Position;Num Bytes;Mnemonic;Condition\n",
         1, 14, t(lang::added::kCsvUnknownHeader) + "Condition (" + t(2557) + ")"},
        {"a file of the wrong table", "rules.csv",
         "N;Function;Condition;Event / Value;Channel;Brightness;Next Function;Mnemonic\n", 1, 0,
         t(lang::added::kCsvOtherTable) + t(2557)},
        {"a missing column", "devices.csv", "DALI ID Device;Enable;Recall Level\n", 1, 0,
         t(lang::added::kCsvMissingColumn) + "Min-Max Value"},
        {"a column twice", "devices.csv", "Enable;Min-Max Value;Recall Level;enable\n", 1, 4,
         t(lang::added::kCsvTwice) + "Enable"},
        {"a row sorted out of its place", "rules.csv",
         rulesFile("7;Y;Device;Led Lamp;3;0;0;1;1000;0 - None;0;;lamp"), 3, 1,
         lang::formatMessage(t(lang::added::kCsvRowNumber), {2})},
        {"a value with no header", "devices.csv",
         "Enable;Min-Max Value;Recall Level\nY;N;None;extra\n", 2, 4, t(lang::added::kCsvNoCell)},
        {"a quote that does not close", "devices.csv",
         "Enable;Min-Max Value;Recall Level\nY;N;\"None\n", 2, 0,
         t(lang::added::kCsvUnclosedQuote)},
        {"a function past the last", "rules.csv",
         rulesFile("2;Y;Device;Led Lamp;3;0;0;1;1000;1 - x;0;;lamp"), 3, 10,
         t(lang::added::kCsvNotInList) + "1 - x"},
    };
    for (const Case& c : cases) {
        auto v = std::make_unique<dali::DaliAccessValues>();
        v->devices[5].enable = "Y";
        const auto before = documents(*v);
        const auto refusals = import({{c.file, c.contents}}, *v);
        // Has to stop the test when it fails, because the checks below read refusals[0].
        ASSERT_EQ(refusals.size(), 1u) << c.name << "\n" << describe(refusals);
        EXPECT_EQ(refusals[0].file, c.file) << c.name;
        EXPECT_EQ(refusals[0].line, c.line) << c.name;
        EXPECT_EQ(refusals[0].column, c.column) << c.name;
        // Only the start is compared, so a reason may go on with further detail.
        EXPECT_EQ(refusals[0].reason.substr(0, c.reason.size()), c.reason)
            << c.name << ": " << refusals[0].reason;
    }
}

// One call gathers the refusals of several lines and of both files, in the order of the files and
// their lines. The rule is disabled and its empty number cells pass, yet "Dev" is still refused:
// the list of a cell holds for a disabled rule too.
TEST(DaliCsv, EveryValueACellRefusesIsNamedNotOnlyTheFirst) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    const std::string devices = "Enable;Min-Max Value;Recall Level\n"
                                "Y;N;Nope\n"
                                "maybe;N;None\n";
    const auto refusals =
        import({{"devices.csv", devices}, {"rules.csv", rulesFile("2;N;Dev;;;;;;;;;;")}}, *v);
    ASSERT_EQ(refusals.size(), 3u) << describe(refusals);
    EXPECT_EQ(describe(refusals),
              "devices.csv, line 2, column 3: the list of this cell does not hold the value: Nope\n"
              "devices.csv, line 3, column 1: this cell takes Y or N, not: maybe\n"
              "rules.csv, line 3, column 3: the list of this cell does not hold the value: Dev\n");
}

// Both files are valid and even identical. The second is the one refused, at its header line,
// which is what shows whose table it is.
TEST(DaliCsv, TwoFilesOfOneTableAreRefused) {
    auto v = std::make_unique<dali::DaliAccessValues>();
    const std::string devices = "Enable;Min-Max Value;Recall Level\nY;N;None\n";
    const auto refusals = import({{"a.csv", devices}, {"b.csv", devices}}, *v);
    ASSERT_EQ(refusals.size(), 1u) << describe(refusals);
    EXPECT_EQ(refusals[0].file, "b.csv");
    EXPECT_EQ(refusals[0].line, 1);
}

// Starts from full function and rule tables, so that a row found empty afterwards must have been
// cleared by the import and was not just left unused.
TEST(DaliCsv, AFileStandsForItsWholeTable) {
    Generator generate(7);
    auto v = std::make_unique<dali::DaliAccessValues>(generate.make(1));
    // Copied beforehand, because the import writes into the same configuration.
    const dali::DeviceTable devices = v->devices;
    const auto refusals = import({{"f.csv", "Function;Condition;Event / Value;Channel;Brightness;"
                                            "Next Function;Mnemonic\n"
                                            "Toggle;No Condition;1;;;;only\n"},
                                  {"r.csv", rulesFile("2;N;;;;;;;;;;;")}},
                                 *v);
    ASSERT_TRUE(refusals.empty()) << describe(refusals);
    EXPECT_EQ(v->functions[0].mnemonic, "only");
    // The functions file has one row, so the rows after it are emptied and do not keep their
    // generated values.
    EXPECT_EQ(v->functions[1], dali::FunctionRow{});
    EXPECT_EQ(v->functions[249], dali::FunctionRow{});
    EXPECT_FALSE(v->rules[1].enable);
    EXPECT_EQ(v->rules[2], dali::RuleRow{});
    EXPECT_EQ(v->devices, devices); // no file given for them
}

} // namespace
