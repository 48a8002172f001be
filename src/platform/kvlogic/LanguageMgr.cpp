/*
 * Chooses the client's language and installs the matching translators on the application. The
 * available languages come from the catalogue files in the translations folder, with English
 * always included. init() resolves the code, removes the former translators and installs new ones;
 * the result lives in one static state without a lock, so init() and curCode() must not overlap on
 * different threads.
 */
#include "LanguageMgr.h"

#include "KvAssert.h"
#include "ParamsMgr.h"
#include "platform/kvlogic/DataLocation.h"
#include "platform/kvlogic/KvLogicLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <algorithm>

namespace {

const QString kSourceCode = QStringLiteral("en");

// Installed translators of the language in force; owned here, removed on a change.
struct Installed
{
    QString code;
    // Becomes null when the application is destroyed, so that removeInstalled() does not touch it
    // afterwards.
    QPointer<QCoreApplication> app;
    std::unique_ptr<QTranslator> client;
    std::unique_ptr<QTranslator> qt;
};

Installed& installed()
{
    static Installed state;
    return state;
}

QString nativeName(const QString& code)
{
    // Names as the speakers of each language write them.
    static const QList<QPair<QString, QString>> known = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("zh_CN"), QStringLiteral("简体中文")},
        {QStringLiteral("zh_TW"), QStringLiteral("繁體中文")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
    };
    for (const auto& entry : known) {
        if (entry.first == code)
            return entry.second;
    }
    QString name = QLocale(code).nativeLanguageName();
    if (name.isEmpty())
        return code;
    // Some languages write their own name in lower case: "français" becomes "Français" for the
    // list.
    name[0] = name.at(0).toUpper();
    return name;
}

bool isSupported(const QList<KvLanguage>& languages, const QString& code)
{
    return std::any_of(languages.cbegin(), languages.cend(),
                       [&code](const KvLanguage& language) { return language.code == code; });
}

QString resolveCode()
{
    const QList<KvLanguage> languages = LanguageMgr::suportedLanguages();
    const QString chosen = ParamsMgr::currentLanCode();
    // A saved language whose catalogue is gone is passed over, not reported.
    if (!chosen.isEmpty() && isSupported(languages, chosen))
        return chosen;
    const QLocale system = QLocale::system();
    // The full name is tried before the bare language: on a de_AT system "de_AT" has no match in a
    // list of en and de, so "de" is taken, while zh_CN matches directly.
    for (const QString& candidate : {system.name(), QLocale::languageToCode(system.language())}) {
        if (isSupported(languages, candidate))
            return candidate;
    }
    return kSourceCode;
}

void removeInstalled()
{
    Installed& state = installed();
    if (state.app) {
        // Taken off the application before they are deleted, as it holds only raw pointers to
        // them.
        if (state.client)
            state.app->removeTranslator(state.client.get());
        if (state.qt)
            state.app->removeTranslator(state.qt.get());
    }
    state.client.reset();
    state.qt.reset();
    state.code.clear();
}

} // namespace

LanguageMgr* LanguageMgr::instance()
{
    static LanguageMgr mgr;
    return &mgr;
}

LanguageMgr* kvLanguageMgr()
{
    return LanguageMgr::instance();
}

QString LanguageMgr::translationsDir()
{
    return kvFindDataDir(QStringLiteral("translations"));
}

QList<KvLanguage> LanguageMgr::suportedLanguages()
{
    // English is the source language and needs no file, so the list is not empty even without a
    // translations folder.
    QList<KvLanguage> languages{{kSourceCode, nativeName(kSourceCode)}};
    const QStringList files =
        QDir(translationsDir()).entryList({QStringLiteral("kvclient_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // "kvclient_zh_CN.qm" has 17 characters: 17 - 9 - 3 leaves the 5 of "zh_CN".
        const QString code = file.mid(9, file.size() - 9 - 3); // "kvclient_" ... ".qm"
        // English is already in the list, so a file for it must not add a second entry.
        if (!code.isEmpty() && code != kSourceCode)
            languages.append({code, nativeName(code)});
    }
    return languages;
}

QString LanguageMgr::curCode()
{
    const Installed& state = installed();
    // After init() this is the language in force, even if another has been saved since; before it,
    // the one that init() would choose.
    return state.code.isEmpty() ? resolveCode() : state.code;
}

bool LanguageMgr::init(QCoreApplication* app)
{
    KV_ASSERT(app, return false);
    const QString code = resolveCode();
    removeInstalled();
    Installed& state = installed();
    state.app = app;
    state.code = code;
    // Numbers, dates and times follow the language too, in the client's windows and in the
    // web engine's own controls (its date fields take the default locale).
    QLocale::setDefault(QLocale(code));

    bool ok = true;
    auto client = std::make_unique<QTranslator>();
    if (client->load(QStringLiteral("kvclient_") + code, translationsDir())) {
        app->installTranslator(client.get());
        // The application does not take ownership. Moving the unique_ptr keeps the object's
        // address, so the pointer just installed stays valid.
        state.client = std::move(client);
    } else if (code != kSourceCode) {
        // The code stays in force without a client catalogue: texts appear in the source language,
        // and the caller learns of it through the false result.
        qCWarning(lcKvLogic) << "no translation for" << code << "in" << translationsDir();
        ok = false;
    }
    if (code != kSourceCode) {
        auto qt = std::make_unique<QTranslator>();
        // A missing Qt catalogue leaves only Qt's own texts untranslated and does not change the
        // result.
        if (qt->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            app->installTranslator(qt.get());
            state.qt = std::move(qt);
        }
    }
    return ok;
}
