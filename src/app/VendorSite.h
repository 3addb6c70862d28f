#pragma once

#include <string>

namespace app {

// The vendor's web server as the build names it: "http://host" or "https://host".
std::string vendorBaseUrl();

// The vendor's home page, opened by the About box and the main window's address label.
std::string homePageUrl();

// The download page of this product, the target of the "new version" links.
std::string downloadPageUrl();

} // namespace app
