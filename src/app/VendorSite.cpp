/*
 * Puts together the web page addresses from the build settings; both pages share one base, so
 * scheme and server are chosen in one place.
 */
#include "app/VendorSite.h"

#include "app/AppState.h"

#include <BuildSettings.h>

namespace app {

std::string vendorBaseUrl() {
    return std::string(build_settings::kWebHttps ? "https://" : "http://") +
           build_settings::kWebServer;
}

std::string homePageUrl() {
    return vendorBaseUrl() + "/HOME/default.asp?frompg=" + kSwCode;
}

std::string downloadPageUrl() {
    return vendorBaseUrl() + "/Home/download/download.asp#" + build_settings::kHardwareCode;
}

} // namespace app
