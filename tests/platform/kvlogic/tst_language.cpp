#include "KvTestMain.h"
#include "LanguageMgr.h"
#include "ParamsMgr.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

class TestLanguage : public QObject
{
    Q_OBJECT

private:
    static bool compiled(const QString& code)
    {
        return QFileInfo::exists(LanguageMgr::translationsDir() + QStringLiteral("/kvclient_") + code +
                                 QStringLiteral(".qm"));
    }

    // Counts by code, so a result of 1 shows both that the language is listed and that it has no
    // duplicate.
    static int countOf(const QList<KvLanguage>& languages, const QString& code)
    {
        return static_cast<int>(std::count_if(languages.cbegin(), languages.cend(),
                                              [&code](const KvLanguage& l) { return l.code == code; }));
    }

private slots:
    // Qt Test calls this after each test function and each data row. Without it the next one would
    // start with the language chosen last.
    void cleanup()
    {
        ParamsMgr::setCurrentLanCode(QString());
        LanguageMgr::init(qApp);
    }

    void englishIsAlwaysFirst()
    {
        const QList<KvLanguage> languages = kvLanguageMgr()->suportedLanguages();
        QVERIFY(!languages.isEmpty());
        QCOMPARE(languages.first().code, QStringLiteral("en"));
        QCOMPARE(languages.first().name, QStringLiteral("English"));
        QCOMPARE(countOf(languages, QStringLiteral("en")), 1);
    }

    void compiledLanguagesAreListedOnceInTheirOwnNames()
    {
        QVERIFY2(compiled(QStringLiteral("zh_CN")), "the build puts its translations into bin/translations");
        const QList<KvLanguage> languages = LanguageMgr::suportedLanguages();
        QCOMPARE(countOf(languages, QStringLiteral("zh_CN")), 1);
        // Chinese is known to be in the list from the count above, while German is checked just
        // when it is there.
        for (const KvLanguage& language : languages) {
            if (language.code == QLatin1String("zh_CN"))
                QCOMPARE(language.name, QStringLiteral("简体中文"));
            if (language.code == QLatin1String("de"))
                QCOMPARE(language.name, QStringLiteral("Deutsch"));
        }
    }

    void theChosenLanguageIsPutInForce()
    {
        QVERIFY2(compiled(QStringLiteral("zh_CN")), "the build puts its translations into bin/translations");
        ParamsMgr::setCurrentLanCode(QStringLiteral("zh_CN"));
        QVERIFY(LanguageMgr::init(qApp));
        QCOMPARE(LanguageMgr::curCode(), QStringLiteral("zh_CN"));
        QCOMPARE(QCoreApplication::translate("KvMessageBox", "Cancel"), QStringLiteral("取消"));
        ParamsMgr::setCurrentLanCode(QStringLiteral("en"));
        QVERIFY(LanguageMgr::init(qApp));
        QCOMPARE(LanguageMgr::curCode(), QStringLiteral("en"));
        // translate returns the source text when no installed translator knows it, so this also
        // shows that the Chinese texts are no longer in force.
        QCOMPARE(QCoreApplication::translate("KvMessageBox", "Cancel"), QStringLiteral("Cancel"));
    }

    // Numbers, dates and times follow the language in force, as its texts do.
    void theLocaleFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("en_US")
                                 << QStringLiteral("7/1/26");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("de_DE")
                                << QStringLiteral("01.07.26");
        QTest::newRow("Chinese") << QStringLiteral("zh_CN") << QStringLiteral("zh_CN")
                                 << QStringLiteral("2026/7/1");
    }
    void theLocaleFollowsTheLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QVERIFY2(compiled(code) || code == QLatin1String("en"),
                 "the build puts its translations into bin/translations");
        ParamsMgr::setCurrentLanCode(code);
        QVERIFY(LanguageMgr::init(qApp));
        QCOMPARE(QLocale().name(), locale);
        QCOMPARE(QLocale().toString(QDate(2026, 7, 1), QLocale::ShortFormat), date);
    }

    void anUnknownCodeFallsBackToASupportedOne()
    {
        // The test runs in the C locale, so the system language gives no other choice.
        ParamsMgr::setCurrentLanCode(QStringLiteral("xx_YY"));
        LanguageMgr::init(qApp);
        QCOMPARE(LanguageMgr::curCode(), QStringLiteral("en"));
        // The fallback must itself be one of the offered languages, listed once.
        QCOMPARE(countOf(LanguageMgr::suportedLanguages(), LanguageMgr::curCode()), 1);
    }

    void initWithoutAnApplicationFails()
    {
        KvTest::expectBrokenInvariant(QStringLiteral("app"));
        QVERIFY(!LanguageMgr::init(nullptr));
    }
};

KV_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
