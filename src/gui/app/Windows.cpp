/*
 * Creates the program's windows and ties them together with callbacks, so that none has to know
 * another. The constructor expands the window list, and makeWindow gives each class the arguments
 * its constructor accepts. The callbacks keep a reference to the Windows object and look up a
 * window only when they run, so they can be built before the windows they use exist. A language
 * change walks the same list again.
 */
#include "gui/app/Windows.h"

#include "gui/app/TFAbout.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/app/VersionCheckSchedule.h"
#include "gui/comm/TFParGen.h"
#include "gui/dali/TFDALI_Access.h"
#include "gui/parts/Links.h"
#include "gui/parts/Messages.h"
#include "gui/parts/Text.h"
#include "gui/parts/Translatable.h"
#include "gui/update/ProgramRunner.h"
#include "gui/update/TFBoot.h"
#include "lang/AddedTexts.h"

#include <optional>
#include <string>
#include <type_traits>

namespace {

// The dialogs the main window opens; each window is created before the first is opened.
MainWindowCalls mainWindowCalls(Windows& all) {
    return {.showAbout = [&all] { all.FAbout->exec(); },
            .showSoftOptions = [&all] { return all.FSoftOptions->exec() == QDialog::Accepted; },
            .showNewProject = [&all] { return all.FNew_Project->exec() == QDialog::Accepted; },
            .showOpenConf = [&all]() -> std::optional<std::string> {
                if (all.FOpenConf->exec() != QDialog::Accepted) {
                    return std::nullopt;
                }
                return all.FOpenConf->Name_Conf;
            },
            .showParGen = [&all] { all.FParGen->exec(); },
            .showDaliAccess = [&all] { all.FDALI_Access->exec(); },
            .showUpdate =
                [&all] {
                    all.FBoot->Form_Type = 1;
                    all.FBoot->exec();
                },
            .prepareDialogs = [&all] { all.FDALI_Access->prepareFirstOpening(); }};
}

// A window takes the state, and what it calls in other windows: the dialogs the main window
// opens, the program runner, or the calls of the options dialog.
template <class Window> std::unique_ptr<Window> makeWindow(app::AppState& state, Windows& all) {
    // Chosen at compile time, and the first match wins: a class that offered two of these
    // constructors would get the arguments of the earlier branch. One that matches none gets the
    // state alone.
    if constexpr (std::is_constructible_v<Window, app::AppState&, MainWindowCalls>) {
        return std::make_unique<Window>(state, mainWindowCalls(all));
    } else if constexpr (std::is_constructible_v<Window, app::AppState&, ProgramRunner&>) {
        // The runner is built in the initialiser list of Windows, before the first window, so
        // there is an object to refer to here.
        return std::make_unique<Window>(state, *all.programs);
    } else if constexpr (std::is_constructible_v<Window, app::AppState&, SoftOptionsCalls>) {
        return std::make_unique<Window>(
            state, SoftOptionsCalls{
                       [&all] { all.Change_Language(); },
                       [&all](bool on) { all.FTessaroneFirmWare->setUpdateTimerEnabled(on); }});
    } else {
        return std::make_unique<Window>(state);
    }
}

template <class Window> void applyTexts(Window& window) {
    // A window without texts compiles to an empty call, which lets one macro run over the whole
    // list.
    if constexpr (std::is_base_of_v<ui::Translatable, Window>) {
        window.Set_Lang();
    }
}

} // namespace

Windows::Windows(app::AppState& s)
    : state(s), programs(std::make_unique<ProgramRunner>(s.String_Table)) {
#define TESSARON_CREATE_WINDOW(Class, name) name = makeWindow<Class>(state, *this);
    TESSARON_WINDOWS(TESSARON_CREATE_WINDOW)
#undef TESSARON_CREATE_WINDOW
    FTessaroneFirmWare->versionChecks().setCheck(
        [this](QObject* owner, std::function<void(bool)> done) {
            // Until setCheck has been given this request, VersionCheckSchedule::check() returns
            // without asking.
            FSoftOptions->Check_Version(owner, std::move(done));
        });
    setMessageButtons(); // no window shows a message while it is created
}

// Defined here because the unique_ptr members need complete window classes to delete, and the
// header only declares them.
Windows::~Windows() = default;

void Windows::setMessageButtons() {
    const auto text = [this](int index) { return ui::qs(state.str(index)); };
    ui::Messages::setButtonTexts(text(lang::added::kMessageYes), text(lang::added::kMessageNo),
                                 text(lang::added::kMessageOk));
    ui::setLinkFailureTexts(text(lang::added::kLinkNotOpened), text(lang::added::kReasonSeparator));
}

void Windows::Change_Language() {
    // These texts are kept outside the windows, so the walk over the list would not reach them.
    setMessageButtons();
#define TESSARON_APPLY_TEXTS(Class, name) applyTexts(*name);
    TESSARON_WINDOWS(TESSARON_APPLY_TEXTS)
#undef TESSARON_APPLY_TEXTS
}
