#include "app/ui/Windows.h"

#include "app/ui/TFNew_Project.h"
#include "app/ui/TFOpenConf.h"
#include "app/ui/TFTessaroneFirmWare.h"
#include "comm/ui/TFParGen.h"

Windows::Windows(app::AppState& s) : state(s) {
    FTessaroneFirmWare = std::make_unique<TFTessaroneFirmWare>(state, *this);
    FNew_Project = std::make_unique<TFNew_Project>(state);
    FOpenConf = std::make_unique<TFOpenConf>(state);
    FParGen = std::make_unique<TFParGen>(state);
}

Windows::~Windows() = default;

void Windows::Change_Language() {
    FTessaroneFirmWare->Set_Lang();
    FNew_Project->Set_Lang();
    FOpenConf->Set_Lang();
    FParGen->Set_Lang();
}
