#include "app/ui/Windows.h"

#include "app/ui/TFNew_Project.h"
#include "app/ui/TFOpenConf.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "dali/ui/TFDALI_Access.h"

Windows::Windows(app::AppState& s) : state(s) {
    FTessaroneFirmWare = std::make_unique<TFTessaroneFirmWare>(state, *this);
    FNew_Project = std::make_unique<TFNew_Project>(state);
    FOpenConf = std::make_unique<TFOpenConf>(state);
    FDALI_Access = std::make_unique<TFDALI_Access>(state);
}

Windows::~Windows() = default;

void Windows::Change_Language() {
    FTessaroneFirmWare->Set_Lang();
    FNew_Project->Set_Lang();
    FOpenConf->Set_Lang();
    FDALI_Access->Set_Lang();
}
