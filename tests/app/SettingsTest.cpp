/*
 * Tests start-up and the settings file Tessaron.xml in a temporary workspace. Most tests prepare
 * the folder, call start() as a program run would, and inspect the state it returns; a second
 * start() on the same folder plays the next run, so whatever it knows has come from the disk.
 * Others call settingsDocument() and readSettings() directly, to test the text of the file without
 * the checks that start-up makes on names and languages.
 */
#include "app/Settings.h"
#include "app/AppState.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/Written.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// The folder lasts for one test while start() builds a new state at each call. Anything a run
// should find, such as a settings file, must therefore be in place before the call.
class StartUpTest : public ::testing::Test {
protected:
    app::AppState start() {
        app::AppState s;
        // Holds the workspace folders that could not be made in the latest start(); an earlier
        // list is replaced.
        failed = app::startUp(s, dir.path());
        return s;
    }
    void settings(const std::string& xml) { writeFile(dir / "Tessaron.xml", xml); }

    TempDir dir;
    std::vector<fs::path> failed;
};

TEST_F(StartUpTest, FirstRunCreatesTheWorkspaceAndTakesEveryDefault) {
    const app::AppState s = start();
    EXPECT_TRUE(failed.empty());
    for (const char* f : {"MASTER", "PROJECTS", "LANGUAGE"}) {
        EXPECT_TRUE(fs::is_directory(dir / f)) << f;
    }
    EXPECT_EQ(s.Projects_Dir, dir / "PROJECTS");
    EXPECT_TRUE(s.Project_Dir.empty());
    EXPECT_TRUE(s.File_ParGen.empty());
    EXPECT_EQ(s.Language_Name, "English");
    EXPECT_EQ(s.Last_IP_Address, "192.168.2.205");
    EXPECT_FALSE(s.Enable_Internet || s.Enable_Update || s.Enable_Jump_Field_Tables ||
                 s.Double_Click_Auto_Size);
    // Unlike the four flags above, this one is on by default.
    EXPECT_TRUE(s.Read_Back);
    EXPECT_EQ(s.Update_Option, 0);
    EXPECT_EQ(s.Title_Text, "Orvane - Configurator SW40217 - DALI / Modbus Slave ");
    EXPECT_EQ(s.SW_Code, "SW40217");
    // The table has its full size even though the workspace holds no language file yet.
    EXPECT_EQ(s.String_Table.size(), 2800);
}

TEST_F(StartUpTest, WrittenSettingsReadBackToTheSameState) {
    // The folder has to exist before the second start(), which leaves Project_Dir empty for a
    // configuration whose folder is gone.
    fs::create_directories(dir / "PROJECTS" / "Plant 1");
    app::AppState s = start();
    s.Project_Name = "Plant 1";
    // The leading blank shows that nothing is trimmed, and the markup characters that they are
    // escaped on writing and restored on reading.
    s.Last_IP_Address = " 10.0.0.7 <&>";
    s.Enable_Internet = true;
    s.Enable_Jump_Field_Tables = true;
    ASSERT_TRUE(testing_support::written(app::Save_Setting(s)));

    const app::AppState r = start();
    EXPECT_EQ(r.Project_Name, "Plant 1");
    EXPECT_EQ(r.Project_Dir, dir / "PROJECTS" / "Plant 1");
    EXPECT_EQ(r.File_ParGen, dir / "PROJECTS" / "Plant 1" / "ParGen.xml");
    EXPECT_EQ(r.File_DALI2_Access, dir / "PROJECTS" / "Plant 1" / "DALI2_Access.xml");
    EXPECT_EQ(r.Last_IP_Address, " 10.0.0.7 <&>");
    EXPECT_TRUE(r.Enable_Internet);
    // Left unset between two flags that are set, so a mix-up of neighbouring elements would show.
    EXPECT_FALSE(r.Enable_Update);
    EXPECT_TRUE(r.Enable_Jump_Field_Tables);
    EXPECT_FALSE(r.Double_Click_Auto_Size);
}

TEST_F(StartUpTest, EveryTextReadsBackExactlyBlanksAndLineEndsIncluded) {
    // Besides blanks and markup, the list has control characters that XML 1.0 does not allow and a
    // byte that is not UTF-8; these too must come back byte for byte.
    const std::string texts[] = {
        " ",   "   ",           "\t",   " A ",      "x\r\ny",    "a\rb\n", "\x01\x1f",
        "]]>", "\xC3\xA4 \xFF", "&lt;", "<a>&</a>", "\"q\" 'q'", "a  b",   ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        app::AppState s;
        s.Project_Name = text;
        s.Last_IP_Address = text;
        s.Language_Name = text;
        // Written and read without start(), which would replace a language that has no file by
        // English and so hide what was really read.
        writeFile(dir / "Tessaron.xml", app::settingsDocument(s));
        app::AppState r;
        app::readSettings(r, dir / "Tessaron.xml");
        EXPECT_EQ(r.Project_Name, text);
        EXPECT_EQ(r.Last_IP_Address, text);
        EXPECT_EQ(r.Language_Name, text);
        // Comparing the whole document again also covers the settings that are not checked one by
        // one above.
        EXPECT_EQ(app::settingsDocument(r), app::settingsDocument(s));
    }
}

// What is stored is what any XML reader reads: a carriage return and a tab are written as
// character references, since a standard reader turns a raw carriage return into a line feed.
TEST_F(StartUpTest, CarriageReturnsAndTabsReadBackAlikeInAStandardXmlReader) {
    struct Case {
        std::string text;
        const char* written; // the element as it stands in the file
    };
    // In "x\r\ny" only the carriage return becomes a reference; the line feed is written raw,
    // since a reader leaves it alone.
    const Case cases[] = {
        {"a\rb", "<projectname>a&#13;b</projectname>"},
        {"x\r\ny", "<projectname>x&#13;\ny</projectname>"},
        {"\r", "<projectname>&#13;</projectname>"},
        {"tab\there", "<projectname>tab&#9;here</projectname>"},
        {"\t", "<projectname>&#9;</projectname>"},
        {"line\nend", "<projectname>line\nend</projectname>"},
    };
    // ElementTree gives None for an element without text, hence the fallback to an empty string.
    // The bytes go to the underlying buffer so that Python's text layer does not touch them.
    const char* reader = "import sys, xml.etree.ElementTree as E\n"
                         "t = E.parse(sys.argv[1]).getroot().find('lastproj/projectname').text\n"
                         "sys.stdout.buffer.write((t or '').encode('utf-8'))\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        app::AppState s = start();
        s.Project_Name = c.text;
        ASSERT_TRUE(testing_support::written(app::Save_Setting(s)));
        const std::string file = readFile(dir / "Tessaron.xml");
        EXPECT_NE(file.find(c.written), std::string::npos) << file;
        // Searches the whole file, so a raw tab used for indentation would fail here too.
        EXPECT_EQ(file.find_first_of("\r\t"), std::string::npos) << file;

        app::AppState r;
        // A false result means no error; the program's own reader is checked first, then Python's
        // on the same file.
        ASSERT_FALSE(app::readSettings(r, dir / "Tessaron.xml"));
        EXPECT_EQ(r.Project_Name, c.text);
        const testing_support::ProgramRun python = testing_support::runProgram(
            "/usr/bin/python3", {"-c", reader, (dir / "Tessaron.xml").string()});
        ASSERT_EQ(python.status, 0) << python.err;
        EXPECT_EQ(python.out, c.text);
    }
}

TEST_F(StartUpTest, WritesTheExactElementNamesAndNesting) {
    app::AppState s = start();
    s.Double_Click_Auto_Size = true;
    ASSERT_TRUE(testing_support::written(app::Save_Setting(s)));
    const std::string text = readFile(dir / "Tessaron.xml");
    // With position 0, rfind can match just at the start, so an XML declaration or a byte order
    // mark before the root would fail.
    EXPECT_EQ(text.rfind("<Conf_Settings>", 0), 0u) << "nothing before the root";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    const pugi::xml_node root = doc.child("Conf_Settings");
    EXPECT_STREQ(root.child("lastproj").child("projectname").text().get(), "");
    EXPECT_STREQ(root.child("lastipadd").child("ipaddress").text().get(), "192.168.2.205");
    EXPECT_STREQ(root.child("lastlang").child("language").text().get(), "English");
    const pugi::xml_node net = root.child("lastinternet");
    EXPECT_STREQ(net.child("enable_internet").text().get(), "0");
    EXPECT_STREQ(net.child("enable_update").text().get(), "0");
    EXPECT_STREQ(net.child("enable_jump_field_tables").text().get(), "0");
    EXPECT_STREQ(net.child("Double_Click_Auto_Size").text().get(), "1");
    int groups = 0;
    // The named lookups above would not notice an additional group, so the children of the root
    // are counted as well.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        ++groups;
    }
    EXPECT_EQ(groups, 4);
}

TEST_F(StartUpTest, EachGroupIsReadOnItsOwn) {
    struct Case {
        const char* name;
        const char* xml;
        std::string ip;
        bool internet;
        bool update;
    };
    // Each case leaves out or spoils a part of the file and expects the defaults there, while the
    // parts that are present still count. A flag is on for the exact text "1": neither " 1" with a
    // blank nor "true" will do.
    const Case cases[] = {
        {"no lastinternet group",
         "<Conf_Settings><lastipadd><ipaddress>1.2.3.4</ipaddress></lastipadd></Conf_Settings>",
         "1.2.3.4", false, false},
        {"flags only for exactly 1",
         "<Conf_Settings><lastinternet><enable_internet> 1</enable_internet>"
         "<enable_update>true</enable_update></lastinternet></Conf_Settings>",
         "192.168.2.205", false, false},
        {"both flags on",
         "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
         "<enable_update>1</enable_update></lastinternet></Conf_Settings>",
         "192.168.2.205", true, true},
        {"any root name", "<Other><lastipadd><ipaddress>x</ipaddress></lastipadd></Other>", "x",
         false, false},
        {"not well-formed", "<Conf_Settings><lastipadd>", "192.168.2.205", false, false},
    };
    for (const Case& c : cases) {
        settings(c.xml);
        const app::AppState s = start();
        EXPECT_EQ(s.Last_IP_Address, c.ip) << c.name;
        EXPECT_EQ(s.Enable_Internet, c.internet) << c.name;
        EXPECT_EQ(s.Enable_Update, c.update) << c.name;
        EXPECT_EQ(s.Language_Name, "English") << c.name;
        // A missing group or another root name is no error; the broken document is. The case is
        // recognised by its name, so renaming it means changing this line as well.
        EXPECT_EQ(s.Settings_Error.has_value(), std::string(c.name) == "not well-formed") << c.name;
    }
}

TEST_F(StartUpTest, SettingsThatAreNotARegularFileAreAnErrorAndDoNotBlock) {
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a blocking open
    // would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo((dir / "Tessaron.xml").c_str(), 0600), 0);
    const app::AppState s = start();
    ASSERT_TRUE(s.Settings_Error);
    EXPECT_EQ(s.Settings_Error->reason, "Not a regular file");
    EXPECT_EQ(s.Last_IP_Address, "192.168.2.205");
}

TEST_F(StartUpTest, RemembersAConfigurationWhoseFolderIsGone) {
    settings("<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj>"
             "</Conf_Settings>");
    // The path stays empty because there is no folder to open, but the name is kept and must
    // survive the next save.
    const app::AppState s = start();
    EXPECT_TRUE(s.Project_Dir.empty());
    EXPECT_EQ(s.Project_Name, "Gone");
    ASSERT_TRUE(testing_support::written(app::Save_Setting(s)));
    EXPECT_NE(readFile(dir / "Tessaron.xml").find("<projectname>Gone</projectname>"),
              std::string::npos);
}

TEST_F(StartUpTest, NeverBuildsAPathFromANameThatIsNotOneFolder) {
    // The folder and the language file outside really exist, so a path built from these names
    // would be found: PROJECTS/../Outside leads to the first and LANGUAGE/../Evil.lng to the
    // second. Without them, a missing target would give the same result as a refused name.
    fs::create_directories(dir / "Outside");
    fs::create_directories(dir / "LANGUAGE");
    writeFile(dir / "Evil.lng", "STR0 = Evil\n");
    for (const char* name : {"../Outside", "..", "."}) {
        settings(std::string("<Conf_Settings><lastproj><projectname>") + name +
                 "</projectname></lastproj><lastlang><language>../Evil</language></lastlang>"
                 "</Conf_Settings>");
        const app::AppState s = start();
        EXPECT_TRUE(s.Project_Dir.empty()) << name;
        EXPECT_EQ(s.Project_Name, name);
        EXPECT_EQ(s.Language_Name, "English");
        // The built-in text, as the workspace has no English.lng; "Evil" here would mean the
        // outside file had been loaded.
        EXPECT_EQ(s.str(0), "Begin");
    }
}

TEST_F(StartUpTest, LanguageFileAppliesAndAMissingOneFallsBackToEnglish) {
    writeFile(dir / "LANGUAGE" / "Italiano.lng", "STR0 = Inizio\n");
    writeFile(dir / "LANGUAGE" / "English.lng", "STR0 = Start here\n");
    settings("<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>");
    EXPECT_EQ(start().str(0), "Inizio");

    settings("<Conf_Settings><lastlang><language>Klingon</language></lastlang></Conf_Settings>");
    const app::AppState s = start();
    EXPECT_EQ(s.Language_Name, "English");
    // The fallback loads the English.lng of the workspace, whose text differs from the built-in
    // "Begin" so that the two can be told apart.
    EXPECT_EQ(s.str(0), "Start here");
}

TEST_F(StartUpTest, ReportsAWorkspaceFolderThatCannotBeCreated) {
    writeFile(dir / "MASTER", "a file where the folder should be");
    const app::AppState s = start();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], dir / "MASTER");
    // One folder that fails does not keep the others from being made.
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS"));
}

TEST_F(StartUpTest, SettingsThatCannotBeWrittenAreReportedAndTheOldFileKept) {
    app::AppState s = start();
    // Made after start(), so start-up itself meets no obstacle. A directory holding something
    // cannot be replaced by a file, which makes the save fail whatever the user's permissions are.
    fs::create_directories(dir / "Tessaron.xml" / "blocker");
    const auto error = app::Save_Setting(s);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, dir / "Tessaron.xml");
    EXPECT_EQ(error->reason, "Is a directory");
    // The kind separates a failed write from a failed read, which is the default kind of a
    // FileError.
    EXPECT_EQ(error->kind, util::FileError::Kind::NotWritten);
}

} // namespace
