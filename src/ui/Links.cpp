/*
 * Sends links to a replaceable opener, or to the desktop's browser while none is set.
 */
#include "ui/Links.h"

#include <QDesktopServices>

namespace ui {

namespace {

// Returns a reference, so that setLinkOpener can assign through it; the function starts out empty,
// which openLink tests.
std::function<void(const QUrl&)>& opener() {
    static std::function<void(const QUrl&)> o;
    return o;
}

} // namespace

void openLink(const QUrl& url) {
    if (opener()) {
        opener()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void setLinkOpener(std::function<void(const QUrl&)> o) {
    opener() = std::move(o);
}

} // namespace ui
