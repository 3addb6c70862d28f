#pragma once

#include "app/AppState.h"

#include <memory>

class ProgramRunner;

// Every window of the program, one instance each, created once at start in this order (the
// main window first: its creation loads the string table) and kept until exit. A window is
// one line here: its class and the name it is reached by (its header joins Windows.cpp).
//
// No window includes another window's header: what a window calls in another is handed to it
// here (the update dialog gets the program runner, the options dialog what it changes, the
// main window the dialogs it opens), so no window includes this header.
#define TESSARON_WINDOWS(WINDOW)                                                                   \
    WINDOW(TFTessaroneFirmWare, FTessaroneFirmWare)                                                \
    WINDOW(TFNew_Project, FNew_Project)                                                            \
    WINDOW(TFOpenConf, FOpenConf)                                                                  \
    WINDOW(TFAbout, FAbout)                                                                        \
    WINDOW(TFSoftOptions, FSoftOptions)                                                            \
    WINDOW(TFParGen, FParGen)                                                                      \
    WINDOW(TFDALI_Access, FDALI_Access)                                                            \
    WINDOW(TFBoot, FBoot)

#define TESSARON_DECLARE_WINDOW_CLASS(Class, name) class Class;
TESSARON_WINDOWS(TESSARON_DECLARE_WINDOW_CLASS)
#undef TESSARON_DECLARE_WINDOW_CLASS

class Windows {
public:
    explicit Windows(app::AppState& state);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // Change_Language: every window that has texts applies them again, in the fixed order.
    void Change_Language();

    app::AppState& state;
    // Start_Program of the update dialog, and what it knows of the updater it started.
    std::unique_ptr<ProgramRunner> programs;
#define TESSARON_WINDOW_MEMBER(Class, name) std::unique_ptr<Class> name;
    TESSARON_WINDOWS(TESSARON_WINDOW_MEMBER)
#undef TESSARON_WINDOW_MEMBER

private:
    // The message boxes' buttons take the current language too.
    void setMessageButtons();
};
