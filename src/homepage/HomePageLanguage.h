#pragma once

#include <QString>

class HomePageUI;

// One language for the whole client. The language in force (LanguageMgr::curCode(),
// chosen at login or in the settings page) drives the native windows through the
// translators and every page of the local service through the "language" cookie.
namespace HomePageLanguage {

// Puts code in force at once: stores it as the user's choice, installs its translators
// (every window receives a QEvent::LanguageChange; the home page's tabs, entries and
// captions are set again here), gives the pages' "language" cookie the code and reloads
// every open page of the local service once the cookie store has taken it. False, and
// nothing changes, for a code that is not one of the client's languages.
bool apply(HomePageUI* home, const QString& code);

// The home page's tab titles, entry texts and column captions, and the tab copies of the
// detached windows' title bars, in the language in force.
void retranslate(HomePageUI* home);

// The "language" cookie becomes code; then every open page of the local service (tabs,
// detached windows, the alarm panel, file windows) reloads in it. Defined with the
// cookie window in HomePageWebHosting.cpp.
void setPageLanguage(const QString& code);

// Reloads every open web view that shows a page of the local service.
void reloadServicePages();

// A text the service writes into its events ("Motion detected") in the language in force;
// any other text (typed by a user) as it stands. The pages translate the same texts.
QString serviceText(const QString& text);

} // namespace HomePageLanguage
