// Tessaron.xml: any file reads without harm, and what is written reads back to the same
// settings (write -> read -> write gives the same bytes).
#include "FuzzSupport.h"

#include "app/AppState.h"
#include "app/Settings.h"

// A failed read does not end the run as in the other targets: readSettings resets the fields it
// owns before it opens the file, so the round trip then runs on the defaults.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    app::AppState first;
    if (const auto error =
            app::readSettings(first, fuzz::asFile(fuzz::bytes(data, size), "Tessaron.xml"))) {
        fuzz::require(!error->reason.empty(), "an unreadable document has a reason");
    }
    const std::string written = app::settingsDocument(first);

    app::AppState again;
    fuzz::require(!app::readSettings(again, fuzz::asFile(written, "Tessaron.xml")),
                  "a written document reads");
    // The fields are compared one by one because equal bytes alone would not show a field that
    // settingsDocument leaves out.
    fuzz::require(again.Project_Name == first.Project_Name, "project name reads back");
    fuzz::require(again.Last_IP_Address == first.Last_IP_Address, "IP address reads back");
    fuzz::require(again.Language_Name == first.Language_Name, "language reads back");
    // Just the text "1" reads as true, so an input flag of "yes" becomes false, is written as "0"
    // and stays false.
    fuzz::require(again.Enable_Internet == first.Enable_Internet &&
                      again.Enable_Update == first.Enable_Update &&
                      again.Enable_Jump_Field_Tables == first.Enable_Jump_Field_Tables &&
                      again.Double_Click_Auto_Size == first.Double_Click_Auto_Size,
                  "flags read back");
    fuzz::require(app::settingsDocument(again) == written, "write -> read -> write");
    return 0;
}
