#pragma once

#include "KvLogicGlobal.h"

#include <QList>
#include <QString>

class QCoreApplication;

// One language the client can show: its code ("en", "zh_CN") and its name in itself
// ("English", "简体中文").
struct KVLOGIC_EXPORT KvLanguage
{
    QString code;
    QString name;
};

// The client's languages: English (the source language, always present) and every
// compiled "kvclient_<code>.qm" in "<applicationDirPath>/translations" (else the installed
// "<prefix>/share/kvclient/translations"). Every operation is static, so LanguageMgr::x()
// and kvLanguageMgr()->x() are the same call; GUI thread only.
class KVLOGIC_EXPORT LanguageMgr
{
public:
    static LanguageMgr* instance();

    // English first, then the others ordered by code.
    static QList<KvLanguage> suportedLanguages();

    // The code in force: after init() the installed one; before, the one init() would take
    // (ParamsMgr::currentLanCode() when supported, else the system language when
    // supported, else "en").
    static QString curCode();

    // Installs the translators of curCode() (the client's and Qt's own qtbase texts when
    // they exist) on the application and removes those of the previous language. Returns
    // false when the client's translation could not be loaded (English needs none).
    static bool init(QCoreApplication* app);

    // Folder of the compiled translations.
    static QString translationsDir();

private:
    LanguageMgr() = default;
};

KVLOGIC_EXPORT LanguageMgr* kvLanguageMgr();
