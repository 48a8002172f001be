/*
 * Checks the built skin directory against whatever refers to it: C++ and UI sources, the global
 * style sheet, the SVG drawings and a fixed list of button names. Most tests come in pairs, where
 * a "_data" slot collects names by scanning text or directories and adds a row for each, and the
 * slot it belongs to checks one row. The helpers in the unnamed namespace do the scanning and turn
 * "./skin/..." paths into paths below the built directory. The last tests go beyond file
 * existence: they apply the filled sheet to a real widget and compare pixels of the images.
 */
#include "KvTestMain.h"
#include "SkinMgr.h"
#include "SkinRender.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

namespace {

// Cutting these seven characters off a path leaves the part that is appended to builtSkinDir().
const QString kSkinPrefix = QStringLiteral("./skin/");

// The trailing slash matters: callers append relative paths directly and use the length of this
// string to cut absolute paths back to relative ones.
QString builtSkinDir()
{
    return QStringLiteral(KV_BIN_DIR "/skin/");
}

// A file that can't be opened reads as empty text, so the scanners find nothing in it and report
// no error themselves.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Image and style sheet paths written as "./skin/..." in a text.
QStringList skinPathsIn(const QString& text)
{
    // Characters outside the class end the path, so "./skin/client/default/a.png" matches, but
    // "./skin/client/%1/a.png" does not: a path completed at run time can't be checked here.
    static const QRegularExpression re(
        QStringLiteral("\\./skin/client/[A-Za-z0-9_./-]+\\.(?:png|jpg|jpeg|gif|svg|qss)"));
    QStringList paths;
    for (auto it = re.globalMatch(text); it.hasNext();)
        paths << it.next().captured(0);
    return paths;
}

// Images looked up through SkinMgr::getPixmap/getIcon("<module>", "<name>") with literal texts.
QStringList moduleImagesIn(const QString& text)
{
    // Both arguments must be literals, each with or without QStringLiteral, and may stand on
    // separate lines. getPixmap("HomePage", "settingBtn.png") gives "HomePage/settingBtn.png"; a
    // call that passes a variable is passed over.
    static const QRegularExpression re(QStringLiteral("get(?:Pixmap|Icon)\\(\\s*(?:QStringLiteral\\()?\"([A-"
                                                      "Za-z0-9_]+)\"\\)?\\s*,\\s*(?:QStringLiteral\\()?"
                                                      "\"([A-Za-z0-9_.-]+\\.png)\""));
    QStringList names;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        names << m.captured(1) + QLatin1Char('/') + m.captured(2);
    }
    return names;
}

// url(...) targets of a style sheet.
QStringList styleSheetUrls(const QString& sheet)
{
    // Quotes are optional. Without them the capture runs up to the closing bracket and may take in
    // trailing blanks, hence the trimmed() below.
    static const QRegularExpression re(QStringLiteral("url\\(\\s*[\"']?([^\"')]+)[\"']?\\s*\\)"));
    QStringList urls;
    for (auto it = re.globalMatch(sheet); it.hasNext();)
        urls << it.next().captured(1).trimmed();
    return urls;
}

// The sheet as it lies on disk, with its "@name@" colour placeholders not yet filled in.
QString globalSheetPath()
{
    return builtSkinDir() + QStringLiteral("client/default/qss/global.qss");
}

QStringList filesBelow(const QString& dir, const QStringList& patterns)
{
    QStringList files;
    QDirIterator it(dir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order; sorting keeps the test rows the same from run to run.
    files.sort();
    return files;
}

// A message handler is a plain function without an object, so what it needs and what it collects
// live at file level.
QtMessageHandler g_previousHandler = nullptr;
QStringList g_styleWarnings;

// Keeps warnings that mention a style sheet and hands every message on, so that normal test output
// is not lost while this handler is installed.
void collectStyleWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive) ||
                                 message.contains(QLatin1String("style sheet"), Qt::CaseInsensitive)))
        g_styleWarnings << message;
    g_previousHandler(type, context, message);
}

} // namespace

// QTest runs initTestCase() first and then the test slots in the order declared here, calling each
// "_data" slot before the test it is named after.
class TestSkinFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pathsNamedInTheSources_data();
    void pathsNamedInTheSources();
    void entryPictures_data();
    void entryPictures();
    void styleSheetImages_data();
    void styleSheetImages();
    void styleSheetColours_data();
    void styleSheetColours();
    void filledStyleSheetParses();
    void everySourceIsRendered_data();
    void everySourceIsRendered();
    void renderedImagesShowSomething_data();
    void renderedImagesShowSomething();
    void everyImageHasItsDouble_data();
    void everyImageHasItsDouble();
};

// A missing directory would merely give filesBelow() an empty list, so both inputs are checked up
// front; a failure here stops the remaining tests.
void TestSkinFiles::initTestCase()
{
    QVERIFY2(QDir(QStringLiteral(KV_SOURCE_DIR "/src")).exists(), "source tree not found");
    QVERIFY2(QFile::exists(globalSheetPath()), qPrintable(globalSheetPath()));
}

void TestSkinFiles::pathsNamedInTheSources_data()
{
    QTest::addColumn<QStringList>("candidates");
    const QString root = QStringLiteral(KV_SOURCE_DIR "/src/");
    // One set serves both kinds of names, which can't clash: skin paths start with "./skin/",
    // while a module name holds no dot. A name used in several files gets one row, labelled with
    // the first file in sorted order.
    QSet<QString> seen;
    const QStringList sources = filesBelow(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                                  QStringLiteral("*.qss"), QStringLiteral("*.ui")});
    for (const QString& file : sources) {
        const QString text = readText(file);
        const QString where = file.mid(root.size());
        for (const QString& path : skinPathsIn(text)) {
            if (!seen.contains(path)) {
                seen.insert(path);
                QTest::newRow(qPrintable(path + QStringLiteral(" (") + where + QLatin1Char(')')))
                    << QStringList{path.mid(kSkinPrefix.size())};
            }
        }
        for (const QString& image : moduleImagesIn(text)) {
            if (!seen.contains(image)) {
                seen.insert(image);
                // The lookup names no theme directory, so the image may lie in either of two
                // places, and one of them is enough.
                QTest::newRow(qPrintable(image + QStringLiteral(" (") + where + QLatin1Char(')')))
                    << QStringList{QStringLiteral("client/default/") + image,
                                   QStringLiteral("client/custom/") + image};
            }
        }
    }
}

void TestSkinFiles::pathsNamedInTheSources()
{
    QFETCH(QStringList, candidates);
    const bool found = std::any_of(candidates.cbegin(), candidates.cend(),
                                   [](const QString& rel) { return QFile::exists(builtSkinDir() + rel); });
    QVERIFY2(found, qPrintable(QStringLiteral("missing in the built skin: ") +
                               candidates.join(QStringLiteral(" or "))));
}

void TestSkinFiles::entryPictures_data()
{
    // The home page's entry buttons load "HomePage/<objectName>.png" (large ones also
    // "<objectName>_hover.png"), so these names are built at run time, not written out.
    QTest::addColumn<QString>("image");
    const QStringList large = {
        QStringLiteral("livePlayBtn"),       QStringLiteral("playbackBtn"), QStringLiteral("deviceManageBtn"),
        QStringLiteral("AlarmBtn"),          QStringLiteral("eMapBtn"),     QStringLiteral("AIFaceBtn"),
        QStringLiteral("eventRetrievalBtn"), QStringLiteral("settingBtn"),  QStringLiteral("tvWallBtn")};
    const QStringList small = {QStringLiteral("systemLogBtn"), QStringLiteral("storageBtn"),
                               QStringLiteral("userManageBtn"), QStringLiteral("alarmInfoBtn")};
    // Nine large names with two pictures each and four small ones with one make 22 rows.
    for (const QString& name : large) {
        QTest::newRow(qPrintable(name)) << name + QStringLiteral(".png");
        QTest::newRow(qPrintable(name + QStringLiteral(" hovered"))) << name + QStringLiteral("_hover.png");
    }
    for (const QString& name : small)
        QTest::newRow(qPrintable(name)) << name + QStringLiteral(".png");
}

void TestSkinFiles::entryPictures()
{
    QFETCH(QString, image);
    // Goes through SkinMgr instead of testing for the file, so the lookup and the decoding of the
    // image are covered too.
    const QPixmap pixmap = SkinMgr::getPixmap(QStringLiteral("HomePage"), image);
    QVERIFY2(!pixmap.isNull(), qPrintable(QStringLiteral("no picture HomePage/") + image));
}

void TestSkinFiles::styleSheetImages_data()
{
    QTest::addColumn<QString>("url");
    const QStringList urls = styleSheetUrls(readText(globalSheetPath()));
    // An unreadable sheet yields no urls; without this check that would look like a sheet with
    // nothing to test.
    QVERIFY(!urls.isEmpty());
    // The set drops repeated urls, which would otherwise give several rows of the same name.
    for (const QString& url : QSet<QString>(urls.cbegin(), urls.cend()))
        QTest::newRow(qPrintable(url)) << url;
}

void TestSkinFiles::styleSheetImages()
{
    QFETCH(QString, url);
    QVERIFY2(url.startsWith(kSkinPrefix), qPrintable(url + QStringLiteral(" is not a skin path")));
    QVERIFY2(QFile::exists(builtSkinDir() + url.mid(kSkinPrefix.size())),
             qPrintable(url + QStringLiteral(" is missing in the built skin")));
}

void TestSkinFiles::styleSheetColours_data()
{
    QTest::addColumn<QString>("token");
    // Each match consumes both of its "@" signs, so "@a@ @b@" gives a and b, and the text between
    // two placeholders is not taken for a name.
    static const QRegularExpression re(QStringLiteral("@([A-Za-z0-9_]*)@"));
    QSet<QString> tokens;
    for (auto it = re.globalMatch(readText(globalSheetPath())); it.hasNext();)
        tokens.insert(it.next().captured(1));
    QVERIFY(!tokens.isEmpty());
    for (const QString& token : tokens)
        QTest::newRow(qPrintable(token)) << token;
}

void TestSkinFiles::styleSheetColours()
{
    QFETCH(QString, token);
    QVERIFY2(SkinMgr::colorNames().contains(token),
             qPrintable(token + QStringLiteral(" is no palette colour")));
}

void TestSkinFiles::filledStyleSheetParses()
{
    QString sheet;
    QVERIFY(SkinMgr::getQss(sheet));
    // This also means that a sheet can't name an "@2x" file itself.
    QVERIFY2(!sheet.contains(QLatin1Char('@')), "a colour placeholder is left in the sheet");
    QVERIFY2(!sheet.contains(kSkinPrefix), "an image path is left relative");

    g_styleWarnings.clear();
    // Must be in place before the sheet is set and the button polished, since the warnings come up
    // during those steps.
    g_previousHandler = qInstallMessageHandler(collectStyleWarnings);
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(sheet);
    QPushButton button;
    button.setObjectName(QStringLiteral("maxBtn"));
    // The button is never shown, so polishing is forced to make the sheet's rules apply. The
    // object name has to be set by then for a rule to select the button by it.
    button.ensurePolished();
    const QSize polishedMinimum = button.minimumSize();
    // The handler and the old sheet are restored before the checks, because a failing QVERIFY2 or
    // QCOMPARE returns at once and would leave both in force for later tests. The size was read
    // earlier, while the sheet still applied.
    qInstallMessageHandler(g_previousHandler);
    qApp->setStyleSheet(before);
    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join(QLatin1Char('\n'))));
    // The sheet took effect: the window button got its fixed size from it.
    QCOMPARE(polishedMinimum, QSize(20, 20));
}

void TestSkinFiles::everySourceIsRendered_data()
{
    QTest::addColumn<QString>("png");
    const QString root = QStringLiteral(KV_SOURCE_DIR "/skin/src/");
    // The scan starts in "client" but paths are cut at the root above it, so
    // "client/default/x.svg" becomes "client/default/x.png", as in the built skin.
    for (const QString& svg : filesBelow(root + QStringLiteral("client"), {QStringLiteral("*.svg")})) {
        QString rel = svg.mid(root.size());
        rel.chop(4);
        QTest::newRow(qPrintable(rel)) << rel + QStringLiteral(".png");
    }
}

void TestSkinFiles::everySourceIsRendered()
{
    QFETCH(QString, png);
    QVERIFY2(QFile::exists(builtSkinDir() + png), qPrintable(png + QStringLiteral(" was not rendered")));
}

void TestSkinFiles::renderedImagesShowSomething_data()
{
    QTest::addColumn<QString>("file");
    // The pattern takes in the "@2x" files as well, so they are checked like the plain ones.
    const QStringList files = filesBelow(builtSkinDir(), {QStringLiteral("*.png")});
    QVERIFY(!files.isEmpty());
    for (const QString& file : files)
        QTest::newRow(qPrintable(file.mid(builtSkinDir().size()))) << file;
}

void TestSkinFiles::renderedImagesShowSomething()
{
    QFETCH(QString, file);
    const QImage image(file);
    QVERIFY2(!image.isNull(), "does not load");
    QVERIFY2(SkinRender::hasVisiblePixel(image), "fully transparent");
}

void TestSkinFiles::everyImageHasItsDouble_data()
{
    // Every image is rendered for screens of pixel ratio 2 as well, from the same source.
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("doubled");
    const QStringList files = filesBelow(builtSkinDir(), {QStringLiteral("*.png")});
    int doubles = 0;
    for (const QString& file : files) {
        if (file.endsWith(QLatin1String("@2x.png"))) {
            ++doubles;
            continue;
        }
        QTest::newRow(qPrintable(file.mid(builtSkinDir().size())))
            << file << file.chopped(4) + QStringLiteral("@2x.png");
    }
    // Finds doubles without a plain image, which get no row of their own: 3 plain and 4 doubled
    // files give 7 / 2 = 3, not 4. A plain image without its double fails in its row instead.
    QCOMPARE(doubles, files.size() / 2);
}

void TestSkinFiles::everyImageHasItsDouble()
{
    QFETCH(QString, plain);
    QFETCH(QString, doubled);
    QVERIFY2(QFile::exists(doubled),
             qPrintable(doubled.mid(builtSkinDir().size()) + QStringLiteral(" missing")));
    const QImage one(plain);
    const QImage two(doubled);
    QVERIFY(!one.isNull());
    QVERIFY2(!two.isNull(), "the @2x image does not load");
    // Compared before scaling, which ignores the aspect ratio and would hide a wrong size. A plain
    // image of 75 x 75 needs a double of 150 x 150.
    QCOMPARE(two.size(), one.size() * 2);
    // The same drawing: the double, brought down to the plain size, covers the same pixels.
    const QImage down = two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
    const QImage base = one.convertToFormat(QImage::Format_ARGB32);
    // Sums the differences in alpha, 0 to 255 per pixel; colours are not compared.
    qint64 difference = 0;
    for (int y = 0; y < base.height(); ++y) {
        for (int x = 0; x < base.width(); ++x)
            difference += qAbs(qAlpha(base.pixel(x, y)) - qAlpha(down.pixel(x, y)));
    }
    // Neither side can be zero, as null images were ruled out above. The division drops the
    // fraction: over 100 pixels a sum of 1699 gives 16 and passes, 1700 gives 17 and fails.
    const qint64 mean = difference / (qint64(base.width()) * base.height());
    QVERIFY2(mean <= 16, qPrintable(QStringLiteral("coverage differs by %1 on average").arg(mean)));
}

// The class is declared in a .cpp file, so the moc output has to be included here, after the class
// definition.
KV_TEST_MAIN(TestSkinFiles)
#include "tst_skinfiles.moc"
