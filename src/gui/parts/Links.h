#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace ui {

// Opens a link in the default web browser through the desktop's link opener (xdg-open). When
// the link cannot be opened (no opener, no browser), an error message names the address and the
// reason. Tests put their own opener in place so that no browser is ever started; an empty
// function restores the browser.
void openLink(const QUrl& url);
void setLinkOpener(std::function<void(const QUrl&)> opener);

// How many link openers started here have not ended yet (their end not yet handled).
int runningLinkOpeners();

// The program that opens links ("xdg-open" looked up on the PATH unless set).
void setLinkProgram(const QString& program);

// The message's texts in the user's language: `prefix` + address + `separator` + reason.
void setLinkFailureTexts(const QString& prefix, const QString& separator);

} // namespace ui
