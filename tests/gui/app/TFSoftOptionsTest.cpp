/*
 * Drives the options dialog, the main window and the about box with simulated clicks and keys, and
 * checks the texts, timers, links and stored settings that result. A test first puts language
 * files and flags into the workspace's LANGUAGE folder, then starts the program through the
 * fixture, which the helpers do by themselves when no windows exist yet. Questions to the user get
 * scripted answers, and links end up in a list instead of a browser. Version checks talk to a
 * loopback HTTP server, so the tests wait for them by running the event loop.
 */
#include "gui/app/TFSoftOptions.h"
#include "app/VendorSite.h"
#include "gui/UiFixture.h"
#include "gui/app/TFAbout.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/parts/Links.h"
#include "gui/parts/Text.h"
#include "support/LoopbackHttpServer.h"

#include <BuildSettings.h>
#include <QCheckBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QProperty>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using testing_support::readFile;
using testing_support::writeFile;

// Starts with a UTF-8 byte order mark and ends its lines with CR LF, so both must be tolerated for
// STR15 to be found. The bytes C2 B6 are a pilcrow framing texts whose outer blanks count: STR317
// yields " a " with both blanks, as in "da Italiano a Broken?". A hex escape runs on through every
// hex digit, so a text starting with A to F right after the pilcrow needs a split literal.
constexpr const char* kItaliano = "\xEF\xBB\xBF"
                                  "STR15 = Nuova configurazione\r\n"
                                  "STR300 = Opzioni software\r\n"
                                  "STR304 = \xC2\xB6Lingua selezionata : \xC2\xB6\r\n"
                                  "STR305 = \xC2\xB6Pagina \xC2\xB6\r\n"
                                  "STR316 = \xC2\xB6Vuoi cambiare la lingua da \xC2\xB6\r\n"
                                  "STR317 = \xC2\xB6 a \xC2\xB6\r\n";

// Adds to the UI fixture what these tests share: files for the language folder, access to the
// dialog's controls by object name, and a record of the links opened. The helpers reach the dialog
// through options(), so they work on whichever set of windows exists at the moment of the call.
class SoftOptionsTest : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // From here on a link is only noted in opened. The function captures this fixture, so it
        // must not outlive it; TearDown replaces it with an empty one.
        ui::setLinkOpener([this](const QUrl& url) { opened << url.toString(); });
    }
    void TearDown() override { ui::setLinkOpener({}); }

    fs::path languageDir() const { return workspace.path() / "LANGUAGE"; }

    // The default text is one entry that no test looks at, enough where only the file's name and
    // its place in the list matter.
    void addLanguage(const std::string& name, const std::string& text = "STR0 = x\n") {
        writeFile(languageDir() / (name + ".lng"), text);
    }

    // A 48 x 48 picture of one colour.
    void addFlag(const std::string& name, QColor colour) {
        // Flags may be written before the program has made its workspace folders, and QImage::save
        // creates no folder itself.
        fs::create_directories(languageDir());
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(colour);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the flag.
        ASSERT_TRUE(image.save(ui::qpath(languageDir() / (name + ".bmp")), "BMP"));
    }

    TFSoftOptions& options() {
        // Starts the program on first use, so a test can fill the workspace beforehand. After
        // windows.reset() the next call starts it again.
        if (!windows) {
            start();
        }
        return *windows->FSoftOptions;
    }
    TFSoftOptions& showOptions() {
        TFSoftOptions& d = options();
        d.show();
        return d;
    }
    template <class T> T* control(const char* name) { return child<T>(&options(), name); }
    QString text(const char* name) { return control<QLabel>(name)->text(); }
    // Asks isHidden() and not isVisible(): a control on a tab page that is not in front is
    // invisible without having been hidden itself, and it still counts as shown here.
    bool shown(const char* name) { return !control<QWidget>(name)->isHidden(); }
    QString mainButton(const char* name) {
        return child<QPushButton>(windows->FTessaroneFirmWare.get(), name)->text();
    }
    void click(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }

    // Restarts the program on the same workspace, as the next run would.
    void restart() {
        // The old windows go before the new ones are made, so references to them taken before this
        // call are dead afterwards. Nothing is saved here: a test that wants the settings written
        // closes the main window first.
        windows.reset();
        start();
    }

    // Addresses in the order they were opened; repeated ones are kept.
    QStringList opened;
};

TEST_F(SoftOptionsTest, SevenLanguagesMakeTwoPages) {
    // A page has six places, so seven files fill the first page and leave one for the second.
    for (int i = 1; i <= 7; ++i) {
        addLanguage("Lang" + std::to_string(i));
    }
    addFlag("Lang1", Qt::red);
    addFlag("DefaultFlag", Qt::green);
    TFSoftOptions& d = showOptions();

    EXPECT_EQ(text("L_Sel_Lang"), QStringLiteral("Selected Language : English"));
    EXPECT_EQ(text("L_Page_Lang"), QStringLiteral("Page 1 / 2"));
    EXPECT_TRUE(shown("Btn_Next"));
    EXPECT_FALSE(shown("Btn_Prev"));
    for (int i = 1; i <= 6; ++i) {
        const QByteArray label = "L_L" + QByteArray::number(i);
        const QByteArray picture = "I_L" + QByteArray::number(i);
        EXPECT_TRUE(shown(label.constData()));
        EXPECT_EQ(text(label.constData()), QStringLiteral("Lang%1").arg(i));
        ASSERT_TRUE(shown(picture.constData()));
        const QImage flag = control<QLabel>(picture.constData())->pixmap().toImage();
        EXPECT_EQ(flag.size(), QSize(48, 48));
        // Lang1 has its own red flag. The other five have no picture of their own and fall back to
        // the green DefaultFlag.
        EXPECT_EQ(flag.pixelColor(10, 10), i == 1 ? QColor(Qt::red) : QColor(Qt::green));
    }

    click("Btn_Next");
    // Show_Page counts from 1, like the number in the label.
    EXPECT_EQ(d.Show_Page, 2);
    EXPECT_EQ(text("L_Page_Lang"), QStringLiteral("Page 2 / 2"));
    EXPECT_EQ(text("L_L1"), QStringLiteral("Lang7"));
    EXPECT_TRUE(shown("I_L1"));
    // Lang7 takes the first place of page 2. The remaining places must be cleared, or they would
    // still show Lang2 to Lang6 from page 1.
    for (const char* hidden : {"L_L2", "L_L3", "L_L4", "L_L5", "L_L6", "I_L2", "I_L6"}) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    EXPECT_TRUE(shown("Btn_Prev"));
    EXPECT_FALSE(shown("Btn_Next"));

    click("Btn_Prev");
    EXPECT_EQ(text("L_Page_Lang"), QStringLiteral("Page 1 / 2"));
    EXPECT_EQ(text("L_L6"), QStringLiteral("Lang6"));
    EXPECT_FALSE(shown("Btn_Prev"));
    d.reject();
}

TEST_F(SoftOptionsTest, ListSortedWithoutCaseAndReadOnlyFilesLeftOut) {
    addLanguage("english");
    addLanguage("Deutsch");
    addLanguage("Locked");
    // Takes away all three write bits and leaves the file readable, so its absence from the list
    // can only come from the missing write permission.
    fs::permissions(languageDir() / "Locked.lng",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    addFlag("english", Qt::blue); // no DefaultFlag.bmp: Deutsch has no picture
    TFSoftOptions& d = showOptions();

    // The list keeps the file names with their extension; the labels checked next show them
    // without it.
    EXPECT_EQ(d.SL_Languages, (std::vector<std::string>{"Deutsch.lng", "english.lng"}));
    EXPECT_EQ(text("L_L1"), QStringLiteral("Deutsch"));
    EXPECT_EQ(text("L_L2"), QStringLiteral("english"));
    EXPECT_FALSE(shown("I_L1"));
    EXPECT_TRUE(shown("I_L2"));
    EXPECT_FALSE(shown("L_L3"));
    EXPECT_EQ(text("L_Page_Lang"), QStringLiteral("Page 1 / 1"));
    EXPECT_FALSE(shown("Btn_Next"));
    d.reject();

    // a file added while the program runs is listed at the next showing
    addLanguage("Aaa");
    // Showing the dialog again reads the folder anew: Aaa sorts before Deutsch and takes the first
    // place.
    showOptions();
    EXPECT_EQ(text("L_L1"), QStringLiteral("Aaa"));
    d.reject();
}

// A flag that cannot be read as a picture, or is no regular file of a flag's size, shows the
// default flag.
TEST_F(SoftOptionsTest, UnreadableFlagsShowTheDefaultFlag) {
    addFlag("DefaultFlag", Qt::green);
    addFlag("Good", Qt::red);
    // a real picture, but with more than a megabyte behind it
    addFlag("Huge", Qt::blue);
    std::string huge = readFile(languageDir() / "Huge.bmp");
    // The picture at the front stays intact, so a decoder alone would accept the file and show
    // blue. Only a look at the file's size leads to the default flag.
    huge.append(std::size_t{1024} * 1024, '\0');
    writeFile(languageDir() / "Huge.bmp", huge);
    writeFile(languageDir() / "Junk.bmp", "not a picture");
    // Opening a pipe for reading blocks until someone opens it for writing, which nobody does
    // here. The kind of file has to be checked before it is opened, or the dialog would hang while
    // being shown.
    ASSERT_EQ(::mkfifo((languageDir() / "Pipe.bmp").c_str(), 0600), 0);
    fs::create_directories(languageDir() / "Folder.bmp");
    // Kept in alphabetical order, because the position in this table is also the place in the
    // dialog: Huge at index 2 is expected in L_L3 and I_L3. With more than six entries the rest
    // would land on a second page.
    const struct {
        const char* language;
        QColor flag;
    } cases[] = {{"Folder", Qt::green},
                 {"Good", Qt::red},
                 {"Huge", Qt::green},
                 {"Junk", Qt::green},
                 {"Pipe", Qt::green}};
    for (const auto& c : cases) {
        addLanguage(c.language);
    }
    TFSoftOptions& d = showOptions();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QByteArray label = "L_L" + QByteArray::number(static_cast<int>(i) + 1);
        const QByteArray picture = "I_L" + QByteArray::number(static_cast<int>(i) + 1);
        // Makes sure the place holds the expected language before its flag is judged; otherwise a
        // wrong order would look like a wrong picture.
        ASSERT_EQ(text(label.constData()), QString::fromUtf8(cases[i].language));
        ASSERT_TRUE(shown(picture.constData())) << cases[i].language;
        const QImage flag = control<QLabel>(picture.constData())->pixmap().toImage();
        EXPECT_EQ(flag.pixelColor(10, 10), cases[i].flag) << cases[i].language;
    }
    d.reject();
}

TEST_F(SoftOptionsTest, NoLanguageFileShowsNoPosition) {
    TFSoftOptions& d = showOptions();
    // Without files the page count is 0 while the page number stays at 1. The Next button is shown
    // in this state, and clicking it must leave Show_Page at 1.
    EXPECT_EQ(text("L_Page_Lang"), QStringLiteral("Page 1 / 0"));
    EXPECT_TRUE(shown("Btn_Next"));
    click("Btn_Next");
    EXPECT_EQ(d.Show_Page, 1);
    for (const char* hidden : {"L_L1", "I_L1", "L_L6", "Btn_Prev"}) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    d.reject();
}

TEST_F(SoftOptionsTest, CheckBoxesEnableWhatDependsOnThem) {
    // All four combinations. The update box is enabled exactly when the connection is allowed, and
    // the check button needs both options. With internet off and update on, the update box starts
    // disabled but ticked, and one click on CB_En_Con enables both it and the button.
    const struct {
        bool internet, update, updateEnabled, checkEnabled;
    } cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const auto& c : cases) {
        // Each round starts the program again, so the options set by the round before do not carry
        // over. The two fields are set before the dialog is shown, since its boxes take their
        // ticks from them.
        start();
        state->Enable_Internet = c.internet;
        state->Enable_Update = c.update;
        TFSoftOptions& d = showOptions();
        control<QTabWidget>("PC_Options")->setCurrentIndex(1);
        EXPECT_EQ(control<QCheckBox>("CB_Update")->isEnabled(), c.updateEnabled);
        EXPECT_EQ(control<QCheckBox>("CB_Update")->isChecked(), c.update);
        EXPECT_EQ(control<QPushButton>("Btn_Check_Update")->isEnabled(), c.checkEnabled);

        // ticking the connection box the other way round flips both, the tick stays
        click("CB_En_Con");
        EXPECT_EQ(control<QCheckBox>("CB_Update")->isEnabled(), !c.updateEnabled);
        EXPECT_EQ(control<QCheckBox>("CB_Update")->isChecked(), c.update);
        EXPECT_EQ(control<QPushButton>("Btn_Check_Update")->isEnabled(), !c.internet && c.update);
        d.reject();
    }
}

TEST_F(SoftOptionsTest, YesChangesEveryWindowAtOnceAndCancelKeepsItForTheRun) {
    addLanguage("Italiano", kItaliano);
    // Holds lines with a key of unprintable bytes, no key or a key without a number, and then
    // three zero bytes.
    static constexpr char kNonsense[] = "STR\x01\xff=\n==STR=\nSTRabc = x\n\0\0\0";
    // The length is given because a plain C string would end at the first zero byte. The array has
    // 29 bytes, and one less drops just the terminator the compiler adds, leaving 28 with the
    // three zeros included.
    addLanguage("Broken", std::string(kNonsense, sizeof kNonsense - 1));
    TFSoftOptions& d = showOptions();
    // Broken sorts before Italiano, so L_L1 and L_L2 stand for these two in the rest of the test.
    ASSERT_EQ(text("L_L2"), QStringLiteral("Italiano"));

    // No: nothing happens
    ui::Messages::scriptAnswers({false});
    click("L_L2");
    EXPECT_EQ(mainButton("Btn_New"), QStringLiteral("New Configuration"));

    ui::Messages::clearShown();
    ui::Messages::scriptAnswers({true});
    // The picture chooses the language just as the name beside it does.
    click("I_L2");
    EXPECT_EQ(ui::Messages::shownTexts(),
              QStringList{QStringLiteral("Do you want to change the Language from English to "
                                         "Italiano?")});
    EXPECT_EQ(mainButton("Btn_New"), QStringLiteral("Nuova configurazione"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Opzioni software"));
    EXPECT_EQ(text("L_Sel_Lang"), QStringLiteral("Lingua selezionata : Italiano"));
    EXPECT_EQ(text("L_Page_Lang"), QStringLiteral("Pagina 1 / 1"));
    // The windows already speak Italian, but the stored name changes only with OK. That is why
    // Cancel below leaves "English" in the settings.
    EXPECT_EQ(state->Language_Name, "English");

    // the next question is asked in the new language
    ui::Messages::clearShown();
    ui::Messages::scriptAnswers({true});
    click("L_L1"); // Broken: nonsense lines leave the English texts
    EXPECT_EQ(ui::Messages::shownTexts(),
              QStringList{QStringLiteral("Vuoi cambiare la lingua da Italiano a Broken?")});
    EXPECT_EQ(mainButton("Btn_New"), QStringLiteral("New Configuration"));

    ui::Messages::scriptAnswers({true});
    click("L_L2");
    click("Btn_Cancel");
    EXPECT_FALSE(d.isVisible());
    // Cancel does not bring the texts back: the last language chosen stays in use until the
    // program ends.
    EXPECT_EQ(mainButton("Btn_New"), QStringLiteral("Nuova configurazione"));
    EXPECT_EQ(state->Language_Name, "English");

    // closing saves the language stored before; the next start comes up in it
    windows->FTessaroneFirmWare->close();
    restart();
    EXPECT_EQ(state->Language_Name, "English");
    EXPECT_EQ(mainButton("Btn_New"), QStringLiteral("New Configuration"));
}

TEST_F(SoftOptionsTest, OkStoresTheOptionsAndTheNextStartUsesThem) {
    addLanguage("Italiano", kItaliano);
    start();
    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    ASSERT_FALSE(main.Timer_Update->isActive());
    main.Timer_Update->setTimerType(Qt::PreciseTimer); // a countdown the test can read exactly

    // Registered before the click on Btn_Opz, because that click returns only once the dialog has
    // closed. All work inside the dialog therefore happens in this callback.
    testing_support::whenModalShown([this](QWidget* modal) {
        ASSERT_EQ(modal, windows->FSoftOptions.get());
        ui::Messages::scriptAnswers({true});
        click("L_L1");
        click("CB_En_Con");
        click("CB_Update");
        click("CB_Soft_Set_Jump_Table");
        click("Btn_OK");
    });
    QTest::mouseClick(child<QPushButton>(&main, "Btn_Opz"), Qt::LeftButton);

    EXPECT_EQ(state->Language_Name, "Italiano");
    EXPECT_TRUE(state->Enable_Internet);
    EXPECT_TRUE(state->Enable_Update);
    EXPECT_TRUE(state->Enable_Jump_Field_Tables);
    // An option that was not clicked must come through OK unchanged.
    EXPECT_FALSE(state->Double_Click_Auto_Size);
    ASSERT_TRUE(main.Timer_Update->isActive());
    // The first check is due after one minute; once a check has run, the interval is 7200000 ms,
    // which is two hours.
    EXPECT_EQ(main.Timer_Update->interval(), 60000);
    const std::string saved = readFile(workspace.path() / "Tessaron.xml");
    EXPECT_NE(saved.find("<language>Italiano</language>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<enable_update>1</enable_update>"), std::string::npos) << saved;

    // OK again while the timer runs: its countdown goes on (the timer is neither stopped nor
    // started again, and has no more time left than before); Cancel changes nothing
    {
        int startsAndStops = 0;
        // The notifier has to be kept in a variable although it is not used again: destroying it
        // ends the notification, and the count would stay 0 whatever the timer did.
        const QPropertyNotifier restarts =
            main.Timer_Update->bindableActive().addNotifier([&] { ++startsAndStops; });
        const int remainingBefore = main.Timer_Update->remainingTime();
        testing_support::whenModalShown([this](QWidget*) { click("Btn_OK"); });
        QTest::mouseClick(child<QPushButton>(&main, "Btn_Opz"), Qt::LeftButton);
        EXPECT_TRUE(main.Timer_Update->isActive());
        EXPECT_EQ(startsAndStops, 0);
        // Starting the timer again would put the remaining time back to the full 60000 ms. Left
        // alone, it can only have gone down or stayed equal.
        EXPECT_LE(main.Timer_Update->remainingTime(), remainingBefore);
    }
    // With the file gone, any save caused by Cancel would show up as a new file.
    fs::remove(workspace.path() / "Tessaron.xml");
    testing_support::whenModalShown([this](QWidget*) {
        click("CB_En_Con");
        click("Btn_Cancel");
    });
    QTest::mouseClick(child<QPushButton>(&main, "Btn_Opz"), Qt::LeftButton);
    EXPECT_FALSE(fs::exists(workspace.path() / "Tessaron.xml"));
    EXPECT_TRUE(main.Timer_Update->isActive());
    EXPECT_TRUE(state->Enable_Internet);

    // unticking the connection box stops the timer, yet keeps the update box's tick
    testing_support::whenModalShown([this](QWidget*) {
        click("CB_En_Con");
        click("Btn_OK");
    });
    QTest::mouseClick(child<QPushButton>(&main, "Btn_Opz"), Qt::LeftButton);
    // The timer needs both options, so a missing connection is enough to stop it.
    EXPECT_FALSE(main.Timer_Update->isActive());
    EXPECT_TRUE(state->Enable_Update);

    main.close();
    restart();
    EXPECT_EQ(state->Language_Name, "Italiano");
    EXPECT_EQ(mainButton("Btn_New"), QStringLiteral("Nuova configurazione"));
}

TEST_F(SoftOptionsTest, ManualCheckShowsTheLinkOrNoUpdate) {
    // The program's own version is 1.400, and only a higher number counts as newer. An equal one,
    // the last case, must report no update.
    const struct {
        std::string body;
        bool newer;
    } cases[] = {{"VER. 1.401", true}, {"VER. 0.000", false}, {"VER. 1.400", false}};
    for (const auto& c : cases) {
        LoopbackHttpServer server(LoopbackHttpServer::reply(200, c.body));
        state.reset();
        // windows is empty on every pass, since the loop ends by resetting it, so this call starts
        // the program anew.
        TFSoftOptions& d = options();
        state->Enable_Internet = state->Enable_Update = true;
        d.setVersionServer(server.baseUrl(), 2000);
        d.show();
        EXPECT_FALSE(shown("LL_Check_Update"));
        click("Btn_Check_Update");
        // The answer comes in through the event loop, which qWaitFor keeps running; a plain sleep
        // would never see the check finish.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.checkRunning(); }, 10000));
        EXPECT_EQ(server.requests(), 1);
        auto* link = control<QLabel>("LL_Check_Update");
        EXPECT_TRUE(shown("LL_Check_Update"));
        if (c.newer) {
            EXPECT_TRUE(link->text().contains(QStringLiteral("New Version Available. Click Here "
                                                             "for more Details")));
            opened.clear();
            // Emits the label's signal directly, so the test need not know where in the label the
            // link text is drawn.
            emit link->linkActivated(ui::qs(app::downloadPageUrl()));
            EXPECT_EQ(opened, QStringList{ui::qs(app::downloadPageUrl())});
            EXPECT_TRUE(link->text().contains(ui::qs(app::downloadPageUrl())));
        } else {
            EXPECT_EQ(link->text(), QStringLiteral("No Update Available"));
            // As plain text the message holds no link that could be clicked.
            EXPECT_EQ(link->textFormat(), Qt::PlainText);
        }
        d.reject();
        windows.reset();
    }
}

TEST_F(SoftOptionsTest, TimerCheckShowsOrHidesTheMainWindowsLink) {
    start();
    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    auto* link = child<QLabel>(&main, "LL_Update");
    {
        // The prefix is in lower case here and in capitals in the manual check; both spellings
        // must be understood.
        LoopbackHttpServer server(LoopbackHttpServer::reply(200, "ver. 1.401"));
        windows->FSoftOptions->setVersionServer(server.baseUrl(), 2000);
        // Calls the timer's handler directly instead of waiting for the interval to pass.
        main.Timer_UpdateTimer();
        EXPECT_FALSE(main.Timer_Update->isActive()); // off while the check runs
        ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.versionCheckRunning(); }, 10000));
        EXPECT_FALSE(link->isHidden());
        EXPECT_TRUE(link->text().contains(QStringLiteral("New Version Available")));
        EXPECT_TRUE(main.Timer_Update->isActive());
        EXPECT_EQ(main.Timer_Update->interval(), 7200000);
        emit link->linkActivated(ui::qs(app::downloadPageUrl()));
    }
    // A refused connection counts as no newer version: the link shown by the first check is hidden
    // again, and the timer still goes on with the two-hour interval.
    windows->FSoftOptions->setVersionServer(LoopbackHttpServer::refusedBaseUrl(), 2000);
    main.Timer_UpdateTimer();
    ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.versionCheckRunning(); }, 10000));
    EXPECT_TRUE(link->isHidden());
    EXPECT_EQ(main.Timer_Update->interval(), 7200000);

    QTest::mouseClick(child<QLabel>(&main, "L_Orvane"), Qt::LeftButton);
    // The first entry comes from the link emitted after the first check, the second from the click
    // on L_Orvane.
    EXPECT_EQ(opened, (QStringList{ui::qs(app::downloadPageUrl()), ui::qs(app::homePageUrl())}));
    EXPECT_EQ(app::homePageUrl(), app::vendorBaseUrl() + "/HOME/default.asp?frompg=SW40217");
}

// A check waits for its answer away from the windows: the server holds its answer back until
// an event posted to the windows' thread has been handled, and that event finds the check
// still running. The answer, no newer version, is applied when it comes.
TEST_F(SoftOptionsTest, VersionChecksLeaveTheWindowsLive) {
    LoopbackHttpServer held(LoopbackHttpServer::reply(200, "VER. 0.000"));
    LoopbackHttpServer silent(LoopbackHttpServer::reply(200, "VER. 9.999"),
                              LoopbackHttpServer::Mode::Silent);
    start();
    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    // A bound for a check that blocked the windows: it ends the wait in the server, too.
    windows->FSoftOptions->setVersionServer(held.baseUrl(), 20000);
    state->Enable_Internet = state->Enable_Update = true;
    main.setUpdateTimerEnabled(true);

    // What the event on the windows' thread saw: 0 not handled, 1 running, 2 not running.
    std::atomic<int> seen{0};
    // Tells whether the check at hand is still running. It is set before each check starts and
    // called only in the event posted to the windows' thread, so the windows are not touched from
    // elsewhere.
    std::function<bool()> running;
    held.setBeforeReply([&] {
        // Shared by the waiting function and the posted event: if the wait gives up first, a late
        // event still finds a living promise to fulfil.
        auto handled = std::make_shared<std::promise<void>>();
        QMetaObject::invokeMethod(
            qApp,
            [&seen, &running, handled] {
                seen = running() ? 1 : 2;
                handled->set_value();
            },
            Qt::QueuedConnection);
        // The wait is limited so that windows that stand still make the test fail with seen at 0
        // and do not hang it.
        handled->get_future().wait_for(std::chrono::seconds(20));
    });

    // the main window's periodic check
    running = [&main] { return main.versionCheckRunning(); };
    main.Timer_UpdateTimer();
    ASSERT_TRUE(main.versionCheckRunning());
    ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.versionCheckRunning(); }, 30000));
    EXPECT_EQ(seen, 1) << "the event loop stood still while the check ran";
    EXPECT_EQ(held.requests(), 1);
    EXPECT_TRUE(child<QLabel>(&main, "LL_Update")->isHidden());
    EXPECT_TRUE(main.Timer_Update->isActive());
    EXPECT_EQ(main.Timer_Update->interval(), 7200000);

    // Check Available Update in the options dialog: busy cursor, live dialog
    TFSoftOptions& d = showOptions();
    // Cleared so that the 1 left by the main window's check cannot pass for a result of this one.
    seen = 0;
    running = [&d] { return d.checkRunning(); };
    click("Btn_Check_Update");
    ASSERT_TRUE(d.checkRunning());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(control<QPushButton>("Btn_Check_Update")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&d] { return !d.checkRunning(); }, 30000));
    EXPECT_EQ(seen, 1) << "the dialog stood still while the check ran";
    // The count covers the server's whole life: one request from the main window's check and one
    // from the dialog's.
    EXPECT_EQ(held.requests(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(control<QPushButton>("Btn_Check_Update")->isEnabled());
    EXPECT_EQ(text("LL_Check_Update"), QStringLiteral("No Update Available"));

    windows->FSoftOptions->setVersionServer(silent.baseUrl(), 1500);
    // closed while the check runs: the cursor comes back at once, the answer is not shown
    click("Btn_Check_Update");
    ASSERT_TRUE(d.checkRunning());
    d.reject();
    EXPECT_FALSE(d.checkRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // the program ends while a check still waits: the request is dropped, nothing hangs
    main.Timer_UpdateTimer();
    ASSERT_TRUE(main.versionCheckRunning());
    windows.reset();
}

// Options turn the check off while it runs: once answered, the timer stays off.
TEST_F(SoftOptionsTest, ACheckAnsweredAfterTheOptionsTurnedItOffLeavesTheTimerOff) {
    LoopbackHttpServer server(LoopbackHttpServer::reply(200, "VER. 1.401"),
                              LoopbackHttpServer::Mode::Silent);
    start();
    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    windows->FSoftOptions->setVersionServer(server.baseUrl(), 1000);
    main.setUpdateTimerEnabled(true);
    main.Timer_UpdateTimer();
    main.setUpdateTimerEnabled(false);
    main.setUpdateTimerEnabled(true); // on again while the check runs: not started twice
    EXPECT_FALSE(main.Timer_Update->isActive());
    // The switch ends up off before the check is over. A check that went by the state at its own
    // start, when the timer was enabled, would turn the timer on again at its end.
    main.setUpdateTimerEnabled(false);
    ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.versionCheckRunning(); }, 10000));
    EXPECT_FALSE(main.Timer_Update->isActive());
}

TEST_F(SoftOptionsTest, AboutBoxShowsTheIdentityAndOpensTheHomePage) {
    start();
    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    QStringList texts;
    testing_support::whenModalShown([&](QWidget* modal) {
        ASSERT_EQ(modal, windows->FAbout.get());
        // The names follow the order of the expected texts below, captions next to their values:
        // Label6 is the caption "Software Code : " and Label9 its value.
        for (const char* name : {"Label1", "Label2", "Label6", "Label9", "Label3", "Label10",
                                 "Label8", "Label12", "Label4"}) {
            texts << child<QLabel>(modal, name)->text();
        }
        QTest::mouseClick(child<QLabel>(modal, "Image2"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(modal, "Label4"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(modal, "LbButton1"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&main, "Btn_Info"), Qt::LeftButton);
    EXPECT_EQ(texts, (QStringList{"Software Tessaron ", "DALI / Modbus Slave - Converter",
                                  "Software Code : ", "SW40217", "Version :", "1.400",
                                  "Document Code :", "MN40217",
                                  QString::fromLatin1(build_settings::kWebServer)}));
    // Image2 and Label4 were clicked once each, and both lead to the home page.
    EXPECT_EQ(opened, (QStringList{ui::qs(app::homePageUrl()), ui::qs(app::homePageUrl())}));
    EXPECT_FALSE(windows->FAbout->isVisible());
    EXPECT_EQ(windows->FAbout->size(), QSize(425, 148));
}

} // namespace

namespace {

TEST_F(SoftOptionsTest, ControlsStandWhereTheyBelong) {
    TFSoftOptions& d = showOptions();
    EXPECT_EQ(d.size(), QSize(509, 373));
    // Positions are relative to each control's own parent, so equal numbers need not mean the same
    // spot in the dialog. They are exact and not quite aligned: I_L2 stands at x 26, between I_L1
    // and I_L3 at 24.
    const struct {
        const char* name;
        QRect geometry;
    } cases[] = {
        {"I_L1", {24, 40, 48, 48}},
        {"I_L2", {26, 94, 48, 48}},
        {"I_L3", {24, 148, 48, 48}},
        {"I_L4", {254, 40, 48, 48}},
        {"I_L5", {254, 94, 48, 48}},
        {"I_L6", {254, 148, 48, 48}},
        {"Btn_Prev", {12, 204, 110, 28}},
        {"Btn_Next", {379, 205, 110, 28}},
        {"Btn_Check_Update", {36, 78, 204, 28}},
        {"Btn_OK", {16, 6, 110, 28}},
        {"Btn_Cancel", {134, 6, 110, 28}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(control<QWidget>(c.name)->geometry(), c.geometry) << c.name;
    }
    // For labels and check boxes only the position is compared, as the room their text takes
    // depends on the font.
    const struct {
        const char* name;
        QPoint position;
    } points[] = {{"L_Sel_Lang", {12, 11}},       {"L_L1", {80, 56}},
                  {"L_L6", {310, 164}},           {"L_Page_Lang", {220, 212}},
                  {"CB_En_Con", {12, 16}},        {"CB_Update", {36, 47}},
                  {"LL_Check_Update", {40, 120}}, {"CB_DoubleClick_Auto_Size", {12, 39}}};
    for (const auto& p : points) {
        EXPECT_EQ(control<QWidget>(p.name)->pos(), p.position) << p.name;
    }
    d.reject();
}

} // namespace

namespace {

// The shipped Italian file, picked as a user does: the whole program speaks Italian.
TEST_F(SoftOptionsTest, ShippedItalianReachesEveryWindowAndMessage) {
    // Two steps up from the fixtures folder and then into languages. The macro must not end in a
    // slash, or the first step would remove only that slash.
    const fs::path shipped =
        fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path() / "languages";
    fs::create_directories(languageDir());
    for (const char* f : {"Italiano.lng", "Italiano.bmp", "English.lng", "English.bmp"}) {
        // copy_file also carries over the permissions, so the shipped language files have to be
        // writable: a read-only one would be left out of the list.
        fs::copy_file(shipped / f, languageDir() / f);
    }
    TFSoftOptions& d = showOptions();
    ASSERT_EQ(text("L_L2"), QStringLiteral("Italiano"));
    ui::Messages::scriptAnswers({true});
    click("L_L2");
    // Closing without OK is enough here, since the chosen language stays in use for the run.
    d.reject();

    TFTessaroneFirmWare& main = *windows->FTessaroneFirmWare;
    EXPECT_EQ(mainButton("Btn_Open"), QStringLiteral("Apri configurazione"));
    EXPECT_EQ(child<QLabel>(&main, "L_Name_Conf")->text(),
              QStringLiteral("Nessuna configurazione aperta "));
    EXPECT_EQ(windows->FOpenConf->windowTitle(), QStringLiteral("Apri configurazione"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Opzioni software"));
    ui::Messages::clearShown();
    // No configuration is open, so this click leads to an error message, which shows that message
    // texts and button captions are translated too.
    QTest::mouseClick(child<QPushButton>(&main, "Btn_Prm_Gen"), Qt::LeftButton);
    EXPECT_EQ(ui::Messages::shownTexts(),
              QStringList{QStringLiteral("Errore! Progetto non valido")});
    EXPECT_EQ(ui::Messages::buttonTexts(), (QStringList{QStringLiteral("Sì"), "No", "OK"}));
}

} // namespace

TEST_F(SoftOptionsTest, LanguagesAreReachedAndChosenWithTheKeyboard) {
    for (const char* name : {"Aaa", "Bbb", "Ccc", "Ddd", "Eee"}) {
        addLanguage(name);
    }
    TFSoftOptions& d = showOptions();
    // Focus and key presses only work as for a user once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Tab from the page tabs reaches the first name
    auto* tabs = control<QTabWidget>("PC_Options");
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("L_L1"));

    struct Step {
        Qt::Key key;
        const char* focus; // where the focus is after the key
    };
    // The places form two columns, 1 to 3 and 4 to 6, and Left and Right move by three: from L_L2
    // to L_L5 and back. Tab goes by number instead, from L_L3 over to L_L4. The steps build on
    // each other and end on L_L3.
    const Step steps[] = {
        {Qt::Key_Down, "L_L2"},  {Qt::Key_Down, "L_L3"},  {Qt::Key_Down, "L_L3"}, // column's end
        {Qt::Key_Right, "L_L3"}, // L_L6 is hidden (five languages): stays
        {Qt::Key_Up, "L_L2"},    {Qt::Key_Right, "L_L5"}, {Qt::Key_Left, "L_L2"},
        {Qt::Key_Tab, "L_L3"},   {Qt::Key_Tab, "L_L4"},   {Qt::Key_Backtab, "L_L3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focus);
        // The key goes to whichever control has the focus now, since the step before may have
        // moved it.
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(s.focus));
    }
    // Moving the focus alone must not choose a language or ask anything.
    EXPECT_TRUE(ui::Messages::shown().isEmpty());

    // Space and Enter choose, with the same question as a click; Enter does not press OK.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        ui::Messages::clearShown();
        ui::Messages::scriptAnswers({true});
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shown()[0].kind, ui::MessageKind::Confirm);
        // The walk above ended on L_L3, the third of the sorted names. The second key chooses the
        // same language again and is still asked about once.
        EXPECT_EQ(d.Language_In_Use, "Ccc");
        EXPECT_TRUE(d.isVisible());
    }
    d.reject();
}
