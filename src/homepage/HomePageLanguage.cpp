/*
 * Switches the client to another language and sets the home page's texts again from the table of
 * entries. A change is checked, stored and loaded first, then the native texts are looked up
 * again, and last the web pages are given the code. That order matters: a lookup made before the
 * translators are loaded would still return the old language.
 */
#include "homepage/HomePageLanguage.h"

#include "HomePageMenuBtn.h"
#include "KvPage.h"
#include "LanguageMgr.h"
#include "ParamsMgr.h"
#include "common/KvLogging.h"
#include "homepage/DetachedPageWindow.h"
#include "homepage/HomePageEntries.h"
#include "homepage/HomePageUI.h"
#include "webbridge/MyWebEngineView.h"
#include "webbridge/WebOrigin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

QString translated(const char* sourceText)
{
    // The context has to be the one the table's texts are marked with; otherwise no translation is
    // found and the source text comes back.
    return QCoreApplication::translate("HomePageUI", sourceText);
}

// The texts the service itself writes into events.
const char* const kServiceTexts[] = {
    QT_TRANSLATE_NOOP("HomePageLanguage", "Motion detected"),
};

bool isClientLanguage(const QString& code)
{
    const QList<KvLanguage> languages = LanguageMgr::suportedLanguages();
    return std::any_of(languages.cbegin(), languages.cend(),
                       [&code](const KvLanguage& language) { return language.code == code; });
}

} // namespace

bool HomePageLanguage::apply(HomePageUI* home, const QString& code)
{
    if (!isClientLanguage(code)) {
        // The code can come from a web page's message, so at most 16 characters of it reach the
        // log.
        qCWarning(lcHomePage) << "language" << code.left(16) << "is not one of the client's";
        return false;
    }
    // The language in force and the stored choice can differ, so one mismatch is enough to set
    // both. If both already match, this step is skipped, but the texts and pages below are still
    // refreshed.
    if (code != LanguageMgr::curCode() || ParamsMgr::currentLanCode() != code) {
        ParamsMgr::setCurrentLanCode(code);
        LanguageMgr::init(QCoreApplication::instance());
    }
    if (home)
        retranslate(home);
    setPageLanguage(code);
    return true;
}

void HomePageLanguage::retranslate(HomePageUI* home)
{
    for (const HomePageEntry& entry : homePageEntries()) {
        // The name alone is not enough: AlarmConfiguration and AlarmInformation both use the tab
        // name AlarmMenuBtn, and the page type tells them apart.
        if (HomePageMenuBtn* tab =
                home->tabButton(QString::fromLatin1(entry.tabObjectName), entry.pageType)) {
            tab->setText(translated(entry.tabText));
        }
        if (QPushButton* btn = home->entryButton(QString::fromLatin1(entry.entryObjectName)))
            btn->setText(translated(entry.entryText));
    }
    if (auto* caption = home->findChild<QLabel*>(QStringLiteral("functionLab")))
        caption->setText(translated("Common Functions"));
    if (auto* caption = home->findChild<QLabel*>(QStringLiteral("basicSettingsLab")))
        caption->setText(translated("BasicSettings"));
    // The numbered copies of the tabs on the detached windows' title bars.
    for (DetachedPageWindow* window : DetachedPageWindow::all())
        window->retranslate();
}

void HomePageLanguage::reloadServicePages()
{
    // Every view is a child of some window: the main window's tabs, detached windows, the
    // alarm panel, the file windows.
    for (QWidget* widget : QApplication::allWidgets()) {
        // The cast gives null for a widget that is not a web view, and the test below skips it.
        auto* view = qobject_cast<MyWebEngineView*>(widget);
        if (view && WebOrigin::isServicePage(view->url()))
            view->reload();
    }
}

QString HomePageLanguage::serviceText(const QString& text)
{
    for (const char* known : kServiceTexts) {
        // The whole text must match, case included: "motion detected" would come back
        // untranslated.
        if (text == QLatin1String(known))
            return QCoreApplication::translate("HomePageLanguage", known);
    }
    return text;
}
