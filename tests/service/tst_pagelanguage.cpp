/*
 * Opens pages of the service in a web engine, once per language, and compares the text they show
 * with the expected wording. A test calls open(), which stores the session and language cookies
 * before it loads the page, then polls with waitFor() until the page's scripts have done their
 * work, and reads values through run(). The tests share one service and the token of the first
 * login, while each Browser has a profile of its own, so the language cookie of one row cannot
 * reach the next. One test also reads the page sources from disk and holds the literals found
 * there against the text tables of a loaded page.
 */
#include "KvTestMain.h"
#include "PageScript.h"
#include "ServiceFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

// The pages in the three languages of the client: the shell's language from the
// "language" cookie, a text of every page in every language, counted texts, dates, and
// the alarm texts of the service.
class tst_PageLanguage : public QObject
{
    Q_OBJECT

private:
    ServiceFixture m_service;
    // Empty until token() has logged in for the first time; a failed login leaves it empty, so the
    // next call tries again.
    QString m_token;

    // The member order matters: members are destroyed in reverse, so the page goes before the
    // profile it was built on, as QtWebEngine requires.
    struct Browser
    {
        std::unique_ptr<QWebEngineProfile> profile;
        std::unique_ptr<QWebEnginePage> page;
    };

    QString token()
    {
        // Account and login are made on first use, so a single test picked on the command line
        // works without the others having run.
        if (m_token.isEmpty()) {
            m_service.createSuperUser();
            m_token = m_service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
        }
        return m_token;
    }
    // A page of its own profile with the session and the language cookie, at path.
    std::unique_ptr<Browser> open(const QByteArray& language, const QString& path)
    {
        auto b = std::make_unique<Browser>();
        b->profile = std::make_unique<QWebEngineProfile>(); // off the record
        // The store reports cookies asynchronously. The spy therefore has to exist before the
        // first setCookie(), or an early signal would be missed and the wait below would run to
        // its timeout.
        QSignalSpy added(b->profile->cookieStore(), &QWebEngineCookieStore::cookieAdded);
        const QUrl origin = m_service.url(QStringLiteral("/"));
        b->profile->cookieStore()->setCookie(QNetworkCookie("userToken", token().toLatin1()), origin);
        int cookies = 1;
        // A null array means "no cookie", which differs from an empty one: an empty but non-null
        // value would still be set. The count of signals to wait for follows, 1 without a language
        // and 2 with one.
        if (!language.isNull()) {
            b->profile->cookieStore()->setCookie(QNetworkCookie("language", language), origin);
            ++cookies;
        }
        (void)QTest::qWaitFor([&] { return added.size() >= cookies; }, 3000);
        // The page comes after the cookie wait so that its very first request carries the cookies;
        // the language is compared right after loading, without a second chance.
        b->page = std::make_unique<QWebEnginePage>(b->profile.get());
        QSignalSpy finished(b->page.get(), &QWebEnginePage::loadFinished);
        b->page->load(m_service.url(path));
        // The first signal's argument is read only if wait() succeeded, so the spy is not empty
        // there. A failed load gives a warning and still returns the browser: callers can use the
        // pointer, and their own checks then fail.
        if (!finished.wait(20000) || !finished.first().first().toBool())
            qWarning() << "page" << path << "not loaded";
        return b;
    }
    QString run(QWebEnginePage& page, const QString& script)
    {
        // Results are compared as text, so scripts that yield a boolean or a number wrap it in
        // String().
        return KvTest::evaluateOrNoAnswer(&page, script).toString();
    }
    bool waitFor(QWebEnginePage& page, const QString& script, const QString& expected)
    {
        // Kept outside the lambda so that the warning can show what the page gave last.
        QString last;
        const bool ok = KvTest::waitUntil(
            [&] {
                last = run(page, script);
                return last == expected;
            },
            8000);
        if (!ok)
            qWarning() << script << "gave" << last << "not" << expected;
        return ok;
    }
    static QString quoted(const QString& text)
    {
        // A JSON string is also a valid JavaScript literal, but the text is wrapped in an array to
        // make a document of it. For a"b the array is ["a\"b"]; dropping the first and last
        // character leaves "a\"b", quotes included.
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    }

    // The source texts the page files hand to kv.t, kv.tf and kv.tn as literals, and the
    // page titles they register; counted ones (kv.tn) apart.
    struct UsedTexts
    {
        QSet<QString> all;
        // A subset of all: a counted text is entered in both sets.
        QSet<QString> counted;
    };
    static UsedTexts usedTexts()
    {
        UsedTexts used;
        // Group 1 is empty, "f" or "n" and tells the three functions apart; group 2 is the literal
        // with its escapes still in place. The inner alternation steps over escaped quotes. A text
        // is found if it is a double-quoted literal and the first argument; one held in a variable
        // is not seen here.
        static const QRegularExpression call(
            QStringLiteral("kv\\.t([fn]?)\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
        // The word boundary keeps names that merely end in "title", such as subtitle, from
        // matching.
        static const QRegularExpression title(QStringLiteral("\\btitle:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
        QDirIterator files(QStringLiteral(KV_SOURCE_DIR "/web/static"), {QStringLiteral("*.js")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            auto unescape = [](const QString& literal) {
                return QJsonDocument::fromJson("[\"" + literal.toUtf8() + "\"]").array().first().toString();
            };
            for (auto it = call.globalMatch(source); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                used.all << unescape(m.captured(2));
                if (m.captured(1) == QLatin1String("n"))
                    used.counted << unescape(m.captured(2));
            }
            for (auto it = title.globalMatch(source); it.hasNext();) {
                const QString text = unescape(it.next().captured(1));
                // "pictureFileManage" is a window name that a page sends, not a title.
                if (text.contains(QLatin1Char(' ')) || text.at(0).isUpper())
                    used.all << text;
            }
        }
        return used;
    }

private slots:
    // If this fails, QtTest runs none of the tests, so a service that did not start shows as one
    // failure.
    void initTestCase() { QVERIFY(m_service.isRunning()); }

    void shellFollowsTheLanguageCookie_data()
    {
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::newRow("English") << QByteArray("en") << QStringLiteral("en")
                                 << QStringLiteral("Device Manage") << QStringLiteral("Name");
        QTest::newRow("Chinese") << QByteArray("zh_CN") << QStringLiteral("zh_CN")
                                 << QStringLiteral("设备管理") << QStringLiteral("名称");
        QTest::newRow("German") << QByteArray("de") << QStringLiteral("de")
                                << QStringLiteral("Geräteverwaltung") << QStringLiteral("Name");
        // An unknown code and a missing cookie have to end in the same place, English. The null
        // QByteArray of the last row makes open() leave the cookie out.
        QTest::newRow("unknown code") << QByteArray("fr") << QStringLiteral("en")
                                      << QStringLiteral("Device Manage") << QStringLiteral("Name");
        QTest::newRow("no cookie") << QByteArray() << QStringLiteral("en") << QStringLiteral("Device Manage")
                                   << QStringLiteral("Name");
    }
    void shellFollowsTheLanguageCookie()
    {
        QFETCH(QByteArray, cookie);
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, header);
        auto b = open(cookie, QStringLiteral("/web/static/#/deviceGroupManage"));
        // Compared without waiting: the language has to be settled by the time the load finishes.
        // The heading, title and table below may come later and are polled.
        QCOMPARE(run(*b->page, QStringLiteral("document.documentElement.lang + ' ' + kv.lang")),
                 lang + QLatin1Char(' ') + lang);
        QVERIFY(waitFor(*b->page, QStringLiteral("document.querySelector('#view h2').textContent"), title));
        QVERIFY(waitFor(*b->page, QStringLiteral("document.title"), title));
        // The table may be built after the heading. Until a header cell exists the script gives an
        // empty text instead of throwing on null, and polling goes on.
        QVERIFY(waitFor(*b->page,
                        QStringLiteral("(function (th) { return th ? th.textContent : ''; })("
                                       "document.querySelector('#view th.name, #view th'))"),
                        header));
    }

    // Every text of every page has its Chinese and its German entry; a counted text has
    // its singular and plural in English and German.
    void everyTextHasEveryLanguage()
    {
        const UsedTexts used = usedTexts();
        // Guards against a hollow pass: with a wrong source path the set would be empty and the
        // loops would check little or nothing. The next line does the same for the counted texts.
        QVERIFY2(used.all.size() > 100, "the page files were not found");
        QVERIFY(used.counted.contains(QStringLiteral("%1 files deleted")));
        // One page is enough for all languages, because the table functions called below take the
        // language as an argument.
        auto b = open("de", QStringLiteral("/web/static/#/log"));
        QVERIFY(waitFor(*b->page, QStringLiteral("String(typeof kv.hasText)"), QStringLiteral("function")));
        // The keys of all tables, so that a text only one language has is found as well.
        QSet<QString> keys = used.all;
        for (const QString& lang : {QStringLiteral("zh_CN"), QStringLiteral("de")}) {
            // The key list crosses from the page as JSON text, since run() hands back a string.
            const QJsonArray tableKeys =
                QJsonDocument::fromJson(
                    run(*b->page, QStringLiteral("JSON.stringify(kv.textKeys('%1'))").arg(lang)).toUtf8())
                    .array();
            QVERIFY(!tableKeys.isEmpty());
            for (const QJsonValue& key : tableKeys)
                keys << key.toString();
        }
        // Gaps are collected instead of failing at the first, so that one run names them all.
        QStringList missing;
        for (const QString& key : std::as_const(keys)) {
            // English is not asked for here: the keys are themselves the English wording.
            for (const QString& lang : {QStringLiteral("zh_CN"), QStringLiteral("de")}) {
                if (run(*b->page, QStringLiteral("String(kv.hasText('%1', %2))").arg(lang, quoted(key))) !=
                    QLatin1String("true"))
                    missing << lang + QStringLiteral(": ") + key;
            }
        }
        // Chinese is left out because its counted texts have a single form; English and German
        // need exactly two entries, singular and plural.
        for (const QString& key : used.counted) {
            for (const QString& lang : {QStringLiteral("en"), QStringLiteral("de")}) {
                const QString forms =
                    run(*b->page,
                        QStringLiteral(
                            "(function (e) { return Array.isArray(e) && e.length === 2 ? 'two' : 'not'; })("
                            "kv.textEntry('%1', %2))")
                            .arg(lang, quoted(key)));
                if (forms != QLatin1String("two"))
                    missing << lang + QStringLiteral(" singular and plural: ") + key;
            }
        }
        // QSet has no fixed order, so sorting keeps the report the same from run to run.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void countedTextsTakeTheRightForm_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en 1 file") << QByteArray("en") << QStringLiteral("%1 files deleted") << 1
                                   << QStringLiteral("1 file deleted");
        QTest::newRow("en 2 files") << QByteArray("en") << QStringLiteral("%1 files deleted") << 2
                                    << QStringLiteral("2 files deleted");
        // Zero takes the plural in English; a test of "count greater than 1" in the page would
        // fail this row.
        QTest::newRow("en 0 files") << QByteArray("en") << QStringLiteral("%1 files deleted") << 0
                                    << QStringLiteral("0 files deleted");
        QTest::newRow("en 1 alarm") << QByteArray("en") << QStringLiteral("%1 alarms acknowledged") << 1
                                    << QStringLiteral("1 alarm acknowledged");
        QTest::newRow("de 1 file") << QByteArray("de") << QStringLiteral("%1 files deleted") << 1
                                   << QStringLiteral("1 Datei gelöscht");
        QTest::newRow("de 3 files") << QByteArray("de") << QStringLiteral("%1 files deleted") << 3
                                    << QStringLiteral("3 Dateien gelöscht");
        QTest::newRow("de 1 event") << QByteArray("de") << QStringLiteral("%1 events") << 1
                                    << QStringLiteral("1 Ereignis");
        // The translation decides where the number stands: here it is in the middle of the
        // sentence, with the same form for 1 as for more.
        QTest::newRow("zh 1 file") << QByteArray("zh_CN") << QStringLiteral("%1 files deleted") << 1
                                   << QStringLiteral("已删除 1 个文件");
        QTest::newRow("zh 5 alarms") << QByteArray("zh_CN") << QStringLiteral("%1 alarms acknowledged") << 5
                                     << QStringLiteral("已确认 5 条报警");
    }
    void countedTextsTakeTheRightForm()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, expected);
        auto b = open(language, QStringLiteral("/web/static/#/videoFileManage"));
        QVERIFY(waitFor(*b->page, QStringLiteral("String(typeof kv.tn)"), QStringLiteral("function")));
        // Both values go into one arg() call because the text itself holds "%1". Chained calls
        // would put the number into the text, giving kv.tn("1 files deleted", %2). The count is
        // left unquoted so that it arrives as a JavaScript number.
        QCOMPARE(run(*b->page, QStringLiteral("kv.tn(%1, %2)").arg(quoted(text), QString::number(count))),
                 expected);
    }

    // The English times have a narrow no-break space (U+202F) before PM, so a plain space in the
    // expected text would not match.
    void datesFollowTheLanguage_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("clock");
        // 2026-07-01 14:05:09 UTC; the tests run in UTC.
        QTest::newRow("English") << QByteArray("en") << QStringLiteral("07/01/2026, 02:05:09\u202fPM")
                                 << QStringLiteral("02:05:09\u202fPM");
        QTest::newRow("German") << QByteArray("de") << QStringLiteral("01.07.2026, 14:05:09")
                                << QStringLiteral("14:05:09");
        QTest::newRow("Chinese") << QByteArray("zh_CN") << QStringLiteral("2026/07/01 14:05:09")
                                 << QStringLiteral("14:05:09");
    }
    void datesFollowTheLanguage()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, dateTime);
        QFETCH(QString, clock);
        auto b = open(language, QStringLiteral("/web/static/#/log"));
        QVERIFY(
            waitFor(*b->page, QStringLiteral("String(typeof kv.formatClock)"), QStringLiteral("function")));
        // The argument counts seconds: 1782864000 is midnight of that day, and the remaining 50709
        // are 14 h 5 min 9 s.
        QCOMPARE(run(*b->page, QStringLiteral("kv.formatTime(1782914709)")), dateTime);
        QCOMPARE(run(*b->page, QStringLiteral("kv.formatClock(1782914709)")), clock);
    }

    // The alarm's prompt text (the tool tip of its row in the alarm panel) is wholly in the
    // page's language, the service's own description included.
    void alarmTextIsInThePageLanguage_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("what");
        QTest::newRow("English") << QByteArray("en") << QStringLiteral("Motion detected")
                                 << QStringLiteral(
                                        "Device 01 Entrance: Motion detected at 07/01/2026, 02:05:09\u202fPM")
                                 << QStringLiteral("Motion detection \u00b7 Motion detected");
        QTest::newRow("German") << QByteArray("de") << QStringLiteral("Motion detected")
                                << QStringLiteral(
                                       "Device 01 Entrance: Bewegung erkannt am 01.07.2026, 14:05:09")
                                << QStringLiteral("Bewegungserkennung \u00b7 Bewegung erkannt");
        // Chinese puts the time before the event and uses a full-width colon, so the prompt has to
        // come from a sentence pattern per language, not from joined pieces.
        QTest::newRow("Chinese") << QByteArray("zh_CN") << QStringLiteral("Motion detected")
                                 << QStringLiteral("Device 01 Entrance：2026/07/01 14:05:09 检测到移动")
                                 << QStringLiteral("移动侦测 \u00b7 检测到移动");
        // A description without a table entry is kept word for word, while the sentence around it
        // is still German.
        QTest::newRow("a user's text stays")
            << QByteArray("de") << QStringLiteral("Door forced")
            << QStringLiteral("Device 01 Entrance: Door forced am 01.07.2026, 14:05:09")
            << QStringLiteral("Bewegungserkennung \u00b7 Door forced");
    }
    void alarmTextIsInThePageLanguage()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, description);
        QFETCH(QString, prompt);
        QFETCH(QString, what);
        auto b = open(language, QStringLiteral("/web/static/#/realtimeAlarmInformation"));
        // The notification is sent once, so the list has to exist before it goes out.
        QVERIFY(waitFor(
            *b->page,
            QStringLiteral("String(!!document.querySelector('#view-realtimeAlarmInformation .rtList'))"),
            QStringLiteral("true")));
        const QJsonObject alarm{{QStringLiteral("id"), 987654},
                                {QStringLiteral("eventType"), 1},
                                {QStringLiteral("deviceName"), QStringLiteral("Device 01")},
                                {QStringLiteral("channelName"), QStringLiteral("Entrance")},
                                {QStringLiteral("time"), 1782914709},
                                {QStringLiteral("description"), description}};
        const QString value = QString::fromUtf8(QJsonDocument(alarm).toJson(QJsonDocument::Compact));
        // The page function takes the alarm as text, so the JSON is encoded a second time, as a
        // string literal.
        run(*b->page, QStringLiteral("emitDataCacheNotify('vms.notify.alarm', %1); true").arg(quoted(value)));
        const QString row =
            QStringLiteral("document.querySelector('#view-realtimeAlarmInformation li[data-id=\"987654\"]')");
        QVERIFY(waitFor(
            *b->page, QStringLiteral("(function (li) { return li ? li.title : ''; })(%1)").arg(row), prompt));
        QCOMPARE(run(*b->page, QStringLiteral("%1.querySelector('.what').textContent").arg(row)), what);
        // The expected time comes from the page's own formatter, whose wording
        // datesFollowTheLanguage() checks; this line shows that the row uses it.
        QCOMPARE(run(*b->page, QStringLiteral("%1.querySelector('.when').textContent").arg(row)),
                 run(*b->page, QStringLiteral("kv.formatClock(1782914709)")));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// meta-object to be built.
KV_TEST_MAIN(tst_PageLanguage)
#include "tst_pagelanguage.moc"
