#include "KvTestMain.h"
#include "SkinMgr.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using ColorGetter = QString (*)();
// Test data columns are stored through Qt's metatype system, so the function pointer type has to
// be declared to it before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(ColorGetter)

class TestSkin : public QObject
{
    Q_OBJECT

private:
    static QString globalQssPath() { return SkinMgr::skinRoot() + QStringLiteral("default/qss/global.qss"); }

    // QColor reads "#RRGGBB" and names; style sheets also take rgb()/rgba().
    static bool isStyleSheetColor(const QString& text)
    {
        if (QColor::isValidColorName(text))
            return true;
        // Checks the shape, not the range: up to three digits per channel, and an optional alpha
        // for either spelling, so "rgba(0, 0, 0, 50%)" matches while "rgb(1,2)" does not.
        static const QRegularExpression rgba(QStringLiteral(
            "^rgba?\\(\\s*\\d{1,3}\\s*,\\s*\\d{1,3}\\s*,\\s*\\d{1,3}\\s*(,\\s*[0-9.]+%?\\s*)?\\)$"));
        return rgba.match(text).hasMatch();
    }

private slots:
    void colors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ColorGetter>("getter");
// Row label, token name and getter come from one identifier, so a row cannot pair a name with
// another getter. A getter without a row here is not covered by colors().
#define ROW(getter) QTest::newRow(#getter) << QStringLiteral(#getter) << ColorGetter(&SkinMgr::getter)
        ROW(mainBackgroundColor);
        ROW(themeSecondColor);
        ROW(themeColor);
        ROW(themeThirdColor);
        ROW(webPageSolid);
        ROW(listHover);
        ROW(dlgBackgroundColor);
        ROW(dlgBorderColor);
        ROW(lineEditColor);
        ROW(loginLineEditColor);
        ROW(loadProgressBar);
        ROW(loadingColor);
        ROW(oneLevelTextColor);
        ROW(secondLevelTextColor);
        ROW(thirdLevelTextColor);
        ROW(btnColor);
        ROW(btnTextColor);
        ROW(modifyRedColor);
        ROW(hoverRedColor);
        ROW(alarmRedColor);
        ROW(defaultRedColor);
        ROW(p2pRedColor);
        ROW(setPasswordStepColor);
        ROW(cpuRedColor);
        ROW(cpuRoundedProgressColor);
        ROW(pssawordStrengthColor);
#undef ROW
    }

    void colors()
    {
        QFETCH(QString, name);
        QFETCH(ColorGetter, getter);
        const QString value = getter();
        QVERIFY2(isStyleSheetColor(value), qPrintable(value));
        // The style sheet's @name@ tokens take the very same value.
        QCOMPARE(SkinMgr::color(name), value);
        QVERIFY(SkinMgr::colorNames().contains(name));
        // arg() fills %1 first, so for themeColor the text handed to fillColors is
        // "a{color:@themeColor@;}" and the whole token, both @ signs included, must be replaced.
        QCOMPARE(SkinMgr::fillColors(QStringLiteral("a{color:@%1@;}").arg(name)),
                 QStringLiteral("a{color:%1;}").arg(value));
    }

    void textsStandOutFromTheirBackgrounds()
    {
        const QColor background(SkinMgr::dlgBackgroundColor());
        const QColor text(SkinMgr::oneLevelTextColor());
        const QColor muted(SkinMgr::thirdLevelTextColor());
        // Lightness runs from 0 to 255, so a gap above 150 forces the background below 105 and the
        // text above 150.
        QVERIFY(text.lightness() - background.lightness() > 150);
        QVERIFY(muted.lightness() > background.lightness());
        QVERIFY(QColor(SkinMgr::mainBackgroundColor()).lightness() < 60);
        // A red accent.
        const QColor accent(SkinMgr::modifyRedColor());
        // Red has to be more than twice each other channel: with red at 200, green and blue must
        // both stay below 100.
        QVERIFY(accent.red() > 2 * accent.green() && accent.red() > 2 * accent.blue());
    }

    void unknownTokensAreLeftAsTheyStand()
    {
        QCOMPARE(SkinMgr::color(QStringLiteral("noSuchColor")), QString());
        // Registered before the call that raises it; a silent fillColors would fail the slot.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchColor")));
        // Three cases in one text: the unknown token keeps its @ signs, the known one after it is
        // still filled, and the lone @ in "x@y" does not start a token.
        QCOMPARE(SkinMgr::fillColors(QStringLiteral("a{color:@noSuchColor@;} b{color:@themeColor@;} x@y")),
                 QStringLiteral("a{color:@noSuchColor@;} b{color:%1;} x@y").arg(SkinMgr::themeColor()));
    }

    void patchedPathsDoNotDependOnTheWorkingDirectory()
    {
        const QString sheet = QStringLiteral("QPushButton{border-image:url(./skin/client/default/MainFrameUI/"
                                             "icon_close.png);}");
        // Patched once in the starting directory, as the reference for the second call.
        const QString before = SkinMgr::patchSkinPaths(sheet);

        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        // A decoy skin folder in the working directory must not be taken.
        QVERIFY(QDir(elsewhere.path()).mkpath(QStringLiteral("skin/client/default")));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const QString after = SkinMgr::patchSkinPaths(sheet);
        // The working directory belongs to the whole process. It is put back before the
        // comparisons because a failing QCOMPARE leaves the slot at once, and later slots would
        // then run in a folder that QTemporaryDir removes.
        QDir::setCurrent(previous);

        QCOMPARE(after, before);
        QVERIFY(!after.contains(QStringLiteral("./skin/client/")));
        QVERIFY(!after.contains(elsewhere.path()));
        const QString root = SkinMgr::skinRoot();
        QVERIFY(QDir::isAbsolutePath(root));
        QVERIFY(root.endsWith(QLatin1Char('/')));
        // Only the "./skin/client/" prefix is exchanged for the root; the rest, from "default/"
        // on, is kept. This works because the root ends in a slash, which globalQssPath() relies
        // on too.
        QCOMPARE(
            after,
            QStringLiteral("QPushButton{border-image:url(%1default/MainFrameUI/icon_close.png);}").arg(root));
    }

    void theSkinBesideTheExecutableIsTaken()
    {
        const QString besides = QCoreApplication::applicationDirPath() + QStringLiteral("/skin/client");
        QVERIFY2(QFileInfo(besides).isDir(), "the build did not copy the skin into its bin folder");
        QCOMPARE(SkinMgr::skinRoot(), QDir::cleanPath(besides) + QLatin1Char('/'));
    }

    void globalStyleSheetIsFilledAndPatched()
    {
        QString qss;
        QVERIFY2(QFileInfo::exists(globalQssPath()),
                 "the build did not copy the global style sheet into its bin folder");
        QVERIFY(kvSkinMgr()->getQss(qss));
        QVERIFY(!qss.isEmpty());
        QVERIFY(!qss.contains(QStringLiteral("./skin/client/")));
        static const QRegularExpression token(QStringLiteral("@[A-Za-z][A-Za-z0-9]*@"));
        QVERIFY2(!token.match(qss).hasMatch(), qPrintable(token.match(qss).captured(0)));
        // Every image the sheet names exists.
        static const QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^)'\"]+)['\"]?\\s*\\)"));
        for (auto it = url.globalMatch(qss); it.hasNext();) {
            const QString path = it.next().captured(1);
            QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
    }

    void missingImagesGiveNullPixmaps()
    {
        // One ignoreMessage covers one message, so it is repeated before each call.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("missing")));
        QVERIFY(SkinMgr::getPixmap(QStringLiteral("CommonUI"), QStringLiteral("no_such_image.png")).isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("missing")));
        QVERIFY(SkinMgr::getPixmap(QStringLiteral(".."), QStringLiteral("../../etc/passwd")).isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("missing")));
        QVERIFY(SkinMgr::getIcon(QStringLiteral("CommonUI"), QStringLiteral("no_such_image.png")).isNull());
    }

    void pixmapsAreScaledWhenAsked()
    {
        const QString module = QStringLiteral("CommonUI");
        const QString name = QStringLiteral("ny_default_head.png");
        QVERIFY2(
            QFileInfo::exists(SkinMgr::skinRoot() + QStringLiteral("default/CommonUI/ny_default_head.png")),
            "the build did not copy the skin image CommonUI/ny_default_head.png");
        const QPixmap natural = SkinMgr::getPixmap(module, name, QSize(), -1, -1);
        QVERIFY(!natural.isNull());
        QCOMPARE(SkinMgr::getPixmap(module, name, QSize(20, 20), -1, -1).size(),
                 natural.size().scaled(20, 20, Qt::KeepAspectRatio));
        QCOMPARE(SkinMgr::getPixmap(module, name, QSize(), 30, 12).size(), QSize(30, 12));
        QCOMPARE(SkinMgr::getPixmap(module, name, QSize(), 16, -1).width(), 16);
        QVERIFY(!SkinMgr::getIcon(module, name).isNull());
    }
};

KV_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
