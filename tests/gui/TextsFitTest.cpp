// Every window in every shipped language: each caption fits its control, measured with the font
// the control really uses.
#include "app/AppState.h"
#include "gui/UiFixture.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/dali/GridModel.h"
#include "gui/parts/Style.h"
#include "gui/parts/Text.h"
#include "lang/StringTable.h"
#include "support/LoopbackHttpServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <array>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// Measures the captions of the program's windows in each shipped language against the room their
// controls have. The test puts the languages and an example configuration into the workspace,
// starts the program, and for each language reloads the texts and passes every top-level window or
// dialog to checkWindow. That goes through the pages and hands each shown control to the check for
// its kind. Misfits collect in the fixture's shared list, which is cleared per language, so one
// failure names them all.
fs::path sourceRoot() {
    // Two levels above the fixtures folder. The macro must not end in a slash, since parent_path
    // would spend its first step on removing it.
    return fs::path(TESSARON_FIXTURES_DIR).parent_path().parent_path();
}

// Texts the window's own description gives that cannot fit the control it gives them, with the
// reason. Keyed by window and control name. None so far: with the tables' font narrowed to
// Tahoma's width, every English text fits.
struct Exception {
    const char* window;
    const char* control;
    const char* reason;
};
// std::array because a built-in array cannot have zero elements. The count is part of the type and
// must be raised with each entry added.
constexpr std::array<Exception, 0> kExceptions{};

// Both names must match. Only problem() asks here; the column checks of checkHeaders report
// through addProblem directly, so an entry in the list does not silence them.
bool excepted(const QWidget* window, const QWidget* control) {
    for (const Exception& e : kExceptions) {
        if (window->objectName() == QLatin1String(e.window) &&
            control->objectName() == QLatin1String(e.control)) {
            return true;
        }
    }
    return false;
}

// Shown to the user on some page: hidden only as a page of a page control that is not current.
bool shownOnSomePage(const QWidget* w) {
    // isVisible() would not do, as it is false for everything on a page that is not current. The
    // walk looks for an explicitly hidden ancestor instead and forgives one whose parent is the
    // stacked widget of a page control. It stops below the window, so a window not yet shown does
    // not count as hidden.
    for (const QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        if (p->isHidden() &&
            !(p->parentWidget() != nullptr && p->parentWidget()->inherits("QStackedWidget"))) {
            return false;
        }
    }
    return true;
}

// Captions may hold line breaks, and the width needed is that of the longest line, not of the
// whole text. An empty text gives 0.
int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, fm.horizontalAdvance(line));
    }
    return widest;
}

class TextsFit : public testing_support::UiFixture {
protected:
    QStringList problems;

    // The numbers are widths, except for wrapped labels, where they are heights. The words in what
    // lead up to the room, as in: needs 70 px, its width is 60 px.
    void problem(const QWidget* window, const QWidget* control, const QString& text, int needed,
                 int room, const char* what) {
        if (excepted(window, control)) {
            return;
        }
        addProblem(QStringLiteral("%1 %2: \"%3\" needs %4 px, %5 %6 px")
                       .arg(window->objectName(), control->objectName(), text)
                       .arg(needed)
                       .arg(QLatin1String(what))
                       .arg(room));
    }

    void addProblem(const QString& text) {
        // Controls outside the pages are measured again for every page of a window, so the same
        // finding comes up repeatedly and is kept once.
        if (!problems.contains(text)) {
            problems << text;
        }
    }

    // The text of `control` spans `text` (in its parent's coordinates): it must stay inside the
    // parent and off every other control beside it. A frame that only draws a box around
    // labels encloses them instead.
    void checkRoom(const QWidget* window, const QWidget* control, const QString& caption,
                   const QRect& text) {
        const QWidget* parent = control->parentWidget();
        // QRect::right() is the last column covered, x + width - 1. A text at 10 that is 90 wide
        // ends at 99 and still fits a parent 100 wide.
        if (text.right() >= parent->width()) {
            problem(window, control, caption, text.width(), parent->width() - text.x(),
                    "the window or box has");
        }
        for (const QObject* o : parent->children()) {
            const auto* other = qobject_cast<const QWidget*>(o);
            if (other == nullptr || other == control || other->isWindow() ||
                !shownOnSomePage(other) || !other->geometry().intersects(text)) {
                continue;
            }
            // Lines stacked one under the other may share a few pixels of their boxes.
            const QRect common = other->geometry().intersected(text);
            // An overlap counts from half the height of the lower of the two: for two boxes 16
            // high, 7 common pixels are ignored (14 < 16) and 8 are reported.
            if (common.height() * 2 < std::min(text.height(), other->height())) {
                continue;
            }
            // Compares the exact class, because QLabel and the scroll areas derive from QFrame too
            // and a qobject_cast would take them for mere boxes.
            if (other->metaObject() == &QFrame::staticMetaObject) {
                const QRect inside = other->geometry().adjusted(1, 1, -1, -1);
                // Only a control that starts inside the frame has to keep its text inside it. In
                // either case the frame itself is no obstacle, hence the continue below.
                if (inside.contains(control->geometry().topLeft()) && !inside.contains(text)) {
                    problem(window, control, caption, text.width(), inside.right() - text.x(),
                            "its frame has");
                }
                continue;
            }
            // The room can come out as zero or negative when the other control starts at or left
            // of the text. The string behind qPrintable is a temporary that lives until this call
            // returns, so problem() must not keep the pointer.
            problem(
                window, control, caption, text.width(), other->x() - text.x(),
                qPrintable(QStringLiteral("runs into %1, which leaves").arg(other->objectName())));
        }
    }

    void checkLabel(const QWidget* window, const QLabel* l) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) {
            return;
        }
        // A wrapped label grows in height rather than width, so it is measured by the height its
        // text needs at the present width. It does not go on to checkRoom.
        if (l->wordWrap()) {
            const int needed = l->heightForWidth(l->width());
            if (needed > l->height()) {
                problem(window, l, l->text(), needed, l->height(), "in lines, its height is");
            }
            return;
        }
        const int needed = l->sizeHint().width();
        if (needed > l->width()) {
            problem(window, l, l->text(), needed, l->width(), "its width is");
        }
        // Passes the extent of the text, not of the control: a label may be wider than its
        // caption, and its empty part may lie under a neighbour.
        checkRoom(window, l, l->text(), QRect(l->x(), l->y(), needed, l->height()));
    }

    void checkButton(const QWidget* window, const QAbstractButton* b) {
        if (b->text().isEmpty()) {
            return;
        }
        int needed = 0;
        if (qobject_cast<const QCheckBox*>(b) != nullptr ||
            qobject_cast<const QRadioButton*>(b) != nullptr) {
            // The size hint already includes the box or circle and its gap to the caption, which
            // the sum for flat buttons does not know about.
            needed = b->sizeHint().width();
        } else {
            // a flat button: picture at 4, caption 4 after it, 2 px kept at the right
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            // With a picture 16 wide and a caption of 40 this is 4 + (16 + 4) + 40 + 2 = 66.
            needed = 4 + icon + widestLine(b->fontMetrics(), b->text()) + 2;
        }
        if (needed > b->width()) {
            problem(window, b, b->text(), needed, b->width(), "its width is");
        }
        checkRoom(window, b, b->text(), QRect(b->x(), b->y(), std::max(needed, 1), b->height()));
    }

    void checkGroupBox(const QWidget* window, const QGroupBox* g) {
        if (g->title().isEmpty()) {
            return;
        }
        const QFontMetrics fm(g->font());
        // The strip the title is taken to cover, in the box's own coordinates: a title 50 wide
        // spans columns 8 to 57.
        const QRect title(8, 0, fm.horizontalAdvance(g->title()), fm.height());
        if (title.right() >= g->width()) {
            problem(window, g, g->title(), title.right(), g->width(), "its width is");
        }
        // Direct children only, because their geometry is relative to this box. Deeper ones have
        // another origin and could not be compared with the strip.
        for (const QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (shownOnSomePage(child) && child->geometry().intersects(title)) {
                problem(window, g, g->title(), title.width(), child->x() - title.x(),
                        "the title strip leaves");
            }
        }
    }

    void checkTabs(const QWidget* window, const QTabWidget* t) {
        const QTabBar* bar = t->tabBar();
        // The bar is measured as a whole, so the text of the first tab in the message only helps
        // to recognise which bar is meant.
        const int needed = bar->sizeHint().width();
        if (needed > t->width()) {
            problem(window, t, t->tabText(0), needed, t->width(), "for its tabs, its width is");
        }
    }

    void checkHeaders(const QWidget* window, const QTableView* table) {
        const QHeaderView* h = table->horizontalHeader();
        if (h->isHidden()) {
            return;
        }
        // The style's header margin applies on both sides of the text, hence twice.
        const int margins = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fm(h->font());
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            if (h->isSectionHidden(c)) {
                continue;
            }
            const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
            const int needed = widestLine(fm, text) + margins;
            if (needed > h->sectionSize(c)) {
                addProblem(QStringLiteral("%1 %2 column %3: \"%4\" needs %5 px, the column has %6")
                               .arg(window->objectName(), table->objectName())
                               .arg(c)
                               .arg(text)
                               .arg(needed)
                               .arg(h->sectionSize(c)));
            }
        }
        // The entries of a fixed list are the program's own texts too; the current cell shows
        // its text in bold.
        const auto* model = qobject_cast<const dali::GridModel*>(table->model());
        // Tables with another kind of model have only their headers measured.
        if (model == nullptr) {
            return;
        }
        QFont bold = table->font();
        bold.setBold(true);
        const QFontMetrics bm(bold);
        // Item views leave the focus frame margin plus one pixel on each side of a text: a margin
        // of 2 gives 2 * (2 + 1) = 6.
        const int padding =
            2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        // Column 0 is the fixed column. Beyond it only list columns count, since a width cannot be
        // demanded for whatever a user types into the others.
        for (int c = 1; c < model->columnCount(); ++c) {
            if (table->isColumnHidden(c) || model->grid().column(c).editor != dali::Editor::List) {
                continue;
            }
            // the Set Access table's Function column lists the functions by the user's names
            if (table->objectName() == QLatin1String("ASG") && c == 9) {
                continue;
            }
            // Measures the texts the rows hold at this moment, so an entry that a list offers but
            // no row has chosen is not covered.
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                const int needed = bm.horizontalAdvance(text) + padding;
                if (needed > table->columnWidth(c)) {
                    addProblem(QStringLiteral("%1 %2 column %3: the current cell \"%4\" needs %5 "
                                              "px, the column has %6")
                                   .arg(window->objectName(), table->objectName())
                                   .arg(c)
                                   .arg(text)
                                   .arg(needed)
                                   .arg(table->columnWidth(c)));
                }
            }
        }
    }

    void checkShownControls(QWidget* window) {
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            // findChildren also descends into dialogs owned by this window. They are top-level
            // widgets themselves and get their own turn, so their controls are left out here.
            if (!shownOnSomePage(w) || w->window() != window) {
                continue;
            }
            if (const auto* l = qobject_cast<const QLabel*>(w)) {
                checkLabel(window, l);
            } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
                checkButton(window, b);
            } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
                checkGroupBox(window, g);
            } else if (const auto* t = qobject_cast<const QTabWidget*>(w)) {
                checkTabs(window, t);
            } else if (const auto* v = qobject_cast<const QTableView*>(w)) {
                checkHeaders(window, v);
            }
        }
    }

    // Each page of each page control in turn, so that controls a page shows (the row buttons
    // of the DALI tables) are measured where they stand.
    void checkWindow(QWidget* window) {
        window->show();
        // Showing and then running the event loop lets fonts, styles and layouts settle; sizes
        // read earlier could be those from before the layout.
        QApplication::processEvents();
        const QList<QTabWidget*> pages = window->findChildren<QTabWidget*>();
        // Without a page control the loop below would not run at all, and the window would pass
        // unmeasured.
        if (pages.isEmpty()) {
            checkShownControls(window);
        }
        for (QTabWidget* p : pages) {
            for (int i = 0; i < p->count(); ++i) {
                p->setCurrentIndex(i);
                QApplication::processEvents();
                checkShownControls(window);
            }
        }
        window->hide();
    }
};

TEST_F(TextsFit, EveryWindowInEveryShippedLanguage) {
    // The shipped languages and a configuration, so that every dialog shows its contents.
    fs::create_directories(workspace.path() / "LANGUAGE");
    std::vector<std::string> languages;
    for (const auto& entry : fs::directory_iterator(sourceRoot() / "languages")) {
        fs::copy_file(entry.path(), workspace.path() / "LANGUAGE" / entry.path().filename());
        // Everything in the folder is copied, but only the .lng files are languages to go through,
        // each known by its file name without the extension.
        if (entry.path().extension() == ".lng") {
            languages.push_back(entry.path().stem().string());
        }
    }
    // Guards against an empty pass: with no language found, the loop below would check nothing and
    // succeed.
    ASSERT_GE(languages.size(), 3u);
    fs::create_directories(workspace.path() / "PROJECTS");
    fs::copy(sourceRoot() / "examples" / "Plant1", workspace.path() / "PROJECTS" / "Plant1",
             fs::copy_options::recursive);
    start();
    // The main window's link to a newer version, found at once.
    testing_support::LoopbackHttpServer server(
        testing_support::LoopbackHttpServer::reply(200, "VER. 9.999"));
    // Has to come before the first Timer_UpdateTimer below, so that the version check asks the
    // local server, which lives until the end of the test.
    windows->FSoftOptions->setVersionServer(server.baseUrl(), 5000);
    state->Project_Name = "Plant1";
    state->Project_Dir = state->Projects_Dir / "Plant1";
    app::Set_Files(*state);

    std::set<QString> windowsSeen;
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        state->Language_Name = language;
        app::Load_Language(*state);
        // If loading settled on another language, this round would measure texts other than those
        // its trace names, so the test stops.
        ASSERT_EQ(state->Language_Name, language);
        windows->Change_Language();
        windows->FTessaroneFirmWare->Timer_UpdateTimer();
        // Waits, for up to ten seconds, until the check has ended, so that its answer cannot
        // change the main window halfway through the measuring.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !windows->FTessaroneFirmWare->versionCheckRunning(); }, 10000));
        problems.clear();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            // Leaves out popups, tool tips and other helper widgets that Qt also lists as
            // top-level.
            if (type != Qt::Window && type != Qt::Dialog) {
                continue;
            }
            // These dialogs create their controls on demand. Without this call one could be
            // measured while still empty and pass.
            if (auto* lazy = qobject_cast<ui::LazyDialog*>(w)) {
                lazy->ensureControls();
            }
            windowsSeen.insert(w->objectName());
            checkWindow(w);
        }
        EXPECT_TRUE(problems.isEmpty()) << ui::ss(problems.join(QLatin1Char('\n')));
    }
    // every window of the program's window set was measured (each is named after its member)
#define TESSARON_WINDOW_NAME(Class, name) #name,
    // The window list expands the macro once for each window into its name as a string, so a
    // window added to that list is demanded here without a change to this test.
    const char* const everyWindow[] = {TESSARON_WINDOWS(TESSARON_WINDOW_NAME)};
#undef TESSARON_WINDOW_NAME
    for (const char* name : everyWindow) {
        // A window that was never created, has another object name or was passed over by the type
        // filter would otherwise go unnoticed, since the loop measures only what it finds.
        EXPECT_EQ(windowsSeen.count(QLatin1String(name)), 1u) << name;
    }
}

} // namespace
