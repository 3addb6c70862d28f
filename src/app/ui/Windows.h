#pragma once

#include "app/AppState.h"

#include <memory>

class TFTessaroneFirmWare;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFAbout;
class TFSoftOptions;
class TFDALI_Access;
class TFBoot;

// Every window of the program, one instance each, created once at start in the fixed order
// (the main window first: its creation loads the string table) and kept until exit.
class Windows {
public:
    explicit Windows(app::AppState& state);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // Change_Language: every window applies its texts again, in the fixed order.
    void Change_Language();

    app::AppState& state;
    std::unique_ptr<TFTessaroneFirmWare> FTessaroneFirmWare;
    std::unique_ptr<TFNew_Project> FNew_Project;
    std::unique_ptr<TFOpenConf> FOpenConf;
    std::unique_ptr<TFParGen> FParGen;
    std::unique_ptr<TFAbout> FAbout;
    std::unique_ptr<TFSoftOptions> FSoftOptions;
    std::unique_ptr<TFDALI_Access> FDALI_Access;
    std::unique_ptr<TFBoot> FBoot;

private:
    // The message boxes' buttons take the current language too.
    void setMessageButtons();
};
