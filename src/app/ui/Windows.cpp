#include "app/ui/Windows.h"

#include "app/ui/TFAbout.h"
#include "app/ui/TFNew_Project.h"
#include "app/ui/TFOpenConf.h"
#include "app/ui/TFSoftOptions.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "comm/ui/TFParGen.h"
#include "dali/ui/TFDALI_Access.h"
#include "lang/AddedTexts.h"
#include "ui/Links.h"
#include "ui/Messages.h"
#include "ui/Text.h"

Windows::Windows(app::AppState& s) : state(s) {
    FTessaroneFirmWare = std::make_unique<TFTessaroneFirmWare>(state, *this);
    setMessageButtons();
    FNew_Project = std::make_unique<TFNew_Project>(state);
    FOpenConf = std::make_unique<TFOpenConf>(state);
    FAbout = std::make_unique<TFAbout>(state);
    FSoftOptions = std::make_unique<TFSoftOptions>(state, *this);
    FParGen = std::make_unique<TFParGen>(state);
    FDALI_Access = std::make_unique<TFDALI_Access>(state);
}

// Defaulted here, where the window classes are complete, as the unique_ptr members require.
// Members are destroyed in reverse order, so programs outlives every window.
Windows::~Windows() = default;

void Windows::setMessageButtons() {
    ui::Messages::setButtonTexts(ui::tr(state, lang::added::kMessageYes),
                                 ui::tr(state, lang::added::kMessageNo),
                                 ui::tr(state, lang::added::kMessageOk));
    ui::setLinkFailureTexts(ui::tr(state, lang::added::kLinkNotOpened),
                            ui::tr(state, lang::added::kReasonSeparator));
}

void Windows::Change_Language() {
    setMessageButtons();
    FTessaroneFirmWare->Set_Lang();
    FNew_Project->Set_Lang();
    FOpenConf->Set_Lang();
    FSoftOptions->Set_Lang();
    FParGen->Set_Lang();
    FDALI_Access->Set_Lang();
}
