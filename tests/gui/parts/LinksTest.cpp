// Links open through the desktop's link opener; one that cannot be opened says so.
#include "gui/parts/Links.h"
#include "app/VendorSite.h"
#include "gui/UiFixture.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/parts/Text.h"

#include <QLabel>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Clicks the home page label of the main window and checks what follows when the link program
// works, fails or cannot be started. opener() writes small shell scripts into the workspace, and
// setLinkProgram() puts one in place of the real opener before each click. The opener runs as a
// separate process, so results are waited for and not read straight after the click.
class LinksTest : public testing_support::UiFixture {
protected:
    // The link program is set outside the fixture, so it would otherwise carry over into later
    // tests.
    void TearDown() override { ui::setLinkProgram({}); }

    // A stand-in for xdg-open that notes the address it was given and answers as `body` says.
    QString opener(const std::string& name, const std::string& body) {
        const fs::path script = workspace.path() / name;
        // The address is noted before the body runs, so it is recorded even when the body exits
        // with an error.
        testing_support::writeFile(script, "#!/bin/sh\necho \"$1\" > '" +
                                               (workspace.path() / "opened.txt").string() + "'\n" +
                                               body + "\n");
        // The script needs the execute permission to be started as a program.
        fs::permissions(script, fs::perms::owner_all);
        return ui::qpath(script);
    }

    void clickHomePageLabel() {
        QTest::mouseClick(child<QLabel>(windows->FTessaroneFirmWare.get(), "L_Orvane"),
                          Qt::LeftButton);
    }
};

TEST_F(LinksTest, ALinkThatCannotBeOpenedNamesTheAddressAndTheReason) {
    start();
    const QString home = ui::qs(app::homePageUrl());
    const fs::path missing = workspace.path() / "no-such-opener";
    // A failing opener is reported by its error output if it wrote any, as with exit 3 here, and
    // otherwise by its exit status, as with exit 4.
    const struct {
        const char* name;
        QString program;
        QString message; // empty: opened without a word
    } cases[] = {
        {"opened", opener("opens.sh", "exit 0"), QString()},
        {"no browser",
         opener("no-browser.sh",
                "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3"),
         "Error! This link could not be opened: " + home +
             " : xdg-open: no method available for opening '" + home + "'"},
        {"silent failure", opener("fails.sh", "exit 4"),
         "Error! This link could not be opened: " + home + " : " +
             ui::qpath(workspace.path() / "fails.sh") + " ended with exit status 4"},
        {"no opener", ui::qpath(missing),
         "Error! This link could not be opened: " + home + " : " + ui::qpath(missing) +
             " could not be started: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::setLinkProgram(c.program);
        ui::Messages::clearShown();
        // A file left by an earlier case would end the wait below at once.
        fs::remove(workspace.path() / "opened.txt");
        clickHomePageLabel();
        if (c.message.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(workspace.path() / "opened.txt"); },
                                        30000));
            // Once the opener's end is handled, any message about it has been shown.
            ASSERT_TRUE(QTest::qWaitFor([] { return ui::runningLinkOpeners() == 0; }, 30000));
            EXPECT_TRUE(ui::Messages::shownTexts().isEmpty());
            // The newline comes from echo in the script.
            EXPECT_EQ(testing_support::readFile(workspace.path() / "opened.txt"),
                      app::homePageUrl() + "\n");
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return !ui::Messages::shown().isEmpty(); }, 5000));
        ASSERT_EQ(ui::Messages::shown().size(), 1);
        EXPECT_EQ(ui::Messages::shown().front().kind, ui::MessageKind::Error);
        // Only the start is compared, because the "no opener" message goes on with a reason that
        // the table leaves open.
        EXPECT_TRUE(ui::Messages::shownTexts().front().startsWith(c.message))
            << ui::ss(ui::Messages::shownTexts().front());
    }
}

} // namespace
