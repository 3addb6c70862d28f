#pragma once

#include "app/AppState.h"

#include <memory>
#include <optional>
#include <string>

class ProgramRunner;

// Every window of the program, one instance each, created once at start in this order (the
// main window first: its creation loads the string table) and kept until exit. A window is
// one line here: its class and the name it is reached by (its header joins Windows.cpp).
//
// No window includes another window's header: what a window calls in another is handed to it
// here (the update dialog gets the program runner, the options dialog what it changes), and
// the main window opens the dialogs through the show functions below.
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
    // Once the main window is on screen: what the dialogs' first openings can have done ahead.
    void prepareDialogs();

    // The dialogs the main window opens, each modally; true when it ended with OK.
    void showAbout();
    bool showSoftOptions();
    bool showNewProject();
    // The configuration chosen, nothing when the dialog was cancelled.
    std::optional<std::string> showOpenConf();
    void showParGen();
    void showDaliAccess();
    // The update dialog, in its Ethernet variant.
    void showUpdate();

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
