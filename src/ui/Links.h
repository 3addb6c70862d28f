#pragma once

#include <QUrl>
#include <functional>

namespace ui {

// Opens a link in the default web browser. Tests put their own opener in place so that no
// browser is ever started; an empty function restores the browser.
void openLink(const QUrl& url);
void setLinkOpener(std::function<void(const QUrl&)> opener);

} // namespace ui
