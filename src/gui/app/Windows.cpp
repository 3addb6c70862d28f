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

#include <type_traits>

namespace {

// A window takes the state, and what it calls in other windows: the window set (the main window
// only), the program runner, or the calls of the options dialog.
template <class Window> std::unique_ptr<Window> makeWindow(app::AppState& state, Windows& all) {
    if constexpr (std::is_constructible_v<Window, app::AppState&, Windows&>) {
        return std::make_unique<Window>(state, all);
    } else if constexpr (std::is_constructible_v<Window, app::AppState&, ProgramRunner&>) {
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
            FSoftOptions->Check_Version(owner, std::move(done));
        });
    setMessageButtons(); // no window shows a message while it is created
}

Windows::~Windows() = default;

void Windows::setMessageButtons() {
    const auto text = [this](int index) { return ui::qs(state.str(index)); };
    ui::Messages::setButtonTexts(text(lang::added::kMessageYes), text(lang::added::kMessageNo),
                                 text(lang::added::kMessageOk));
    ui::setLinkFailureTexts(text(lang::added::kLinkNotOpened), text(lang::added::kReasonSeparator));
}

void Windows::prepareDialogs() {
    FDALI_Access->prepareFirstOpening();
}

void Windows::showAbout() {
    FAbout->exec();
}

bool Windows::showSoftOptions() {
    return FSoftOptions->exec() == QDialog::Accepted;
}

bool Windows::showNewProject() {
    return FNew_Project->exec() == QDialog::Accepted;
}

std::optional<std::string> Windows::showOpenConf() {
    if (FOpenConf->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return FOpenConf->Name_Conf;
}

void Windows::showParGen() {
    FParGen->exec();
}

void Windows::showDaliAccess() {
    FDALI_Access->exec();
}

void Windows::showUpdate() {
    FBoot->Form_Type = 1;
    FBoot->exec();
}

void Windows::Change_Language() {
    setMessageButtons();
#define TESSARON_APPLY_TEXTS(Class, name) applyTexts(*name);
    TESSARON_WINDOWS(TESSARON_APPLY_TEXTS)
#undef TESSARON_APPLY_TEXTS
}
