// The skin on a screen of pixel ratio 2: images come from their "@2x" files, at the same
// logical size as on a plain screen, both through SkinMgr and through the style sheet.
#include "HomePageFunctionBtn.h"
#include "KvTestMain.h"
#include "SkinMgr.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QString skinImage(const QString& rel)
{
    return QStringLiteral(KV_BIN_DIR "/skin/client/") + rel;
}

// The image drawn over a solid colour, as a widget shows it.
QImage over(const QImage& image, const QColor& background)
{
    QImage out(image.size(), QImage::Format_ARGB32);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(background);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

// Mean difference of the colour channels of two images of the same size.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * x.width() * x.height());
}

} // namespace

class TestSkinRatio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pixmaps_data();
    void pixmaps();
    void plainImageWhenThereIsNoDouble();
    void styleSheetImages_data();
    void styleSheetImages();
    void iconsFromFiles();
    void entryIconsAtTheirDrawnSize();
};

void TestSkinRatio::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestSkinRatio::pixmaps_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("logical");
    QTest::newRow("large entry") << QStringLiteral("HomePage") << QStringLiteral("livePlayBtn.png") << QSize()
                                 << QSize(75, 75);
    QTest::newRow("small entry") << QStringLiteral("HomePage") << QStringLiteral("systemLogBtn.png")
                                 << QSize() << QSize(24, 24);
    QTest::newRow("large entry at 40")
        << QStringLiteral("HomePage") << QStringLiteral("livePlayBtn.png") << QSize(40, 40) << QSize(40, 40);
}

void TestSkinRatio::pixmaps()
{
    QFETCH(QString, module);
    QFETCH(QString, name);
    QFETCH(QSize, asked);
    QFETCH(QSize, logical);
    const QPixmap pixmap = SkinMgr::getPixmap(module, name, asked);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), logical);
    QCOMPARE(pixmap.size(), logical * 2);
    if (!asked.isValid()) {
        // Pixel for pixel the double, not the plain image blown up.
        const QImage doubled(skinImage(QStringLiteral("default/") + module + QLatin1Char('/') +
                                       name.chopped(4) + QStringLiteral("@2x.png")));
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
                 doubled.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestSkinRatio::plainImageWhenThereIsNoDouble()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(10, 6, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("single.png"));
    QVERIFY(image.save(path));
    const QPixmap pixmap = SkinMgr::loadPixmap(path);
    QCOMPARE(pixmap.devicePixelRatio(), 1.0);
    QCOMPARE(pixmap.size(), QSize(10, 6));
    QCOMPARE(SkinMgr::loadPixmap(path, 1.0).size(), QSize(10, 6));
}

void TestSkinRatio::styleSheetImages_data()
{
    // Window buttons get their images from the global sheet (border-image, 20 x 20).
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("image");
    QTest::newRow("minimise") << QStringLiteral("minBtn") << QStringLiteral("MainFrameUI/btn_min");
    QTest::newRow("close") << QStringLiteral("closeBtn") << QStringLiteral("MainFrameUI/btn_close");
    QTest::newRow("lock") << QStringLiteral("lockBtn") << QStringLiteral("MainFrameUI/btn_lock");
}

void TestSkinRatio::styleSheetImages()
{
    QFETCH(QString, objectName);
    QFETCH(QString, image);
    QString sheet;
    QVERIFY(SkinMgr::getQss(sheet));
    const QColor background(SkinMgr::themeSecondColor());
    QWidget window;
    window.setStyleSheet(sheet +
                         QStringLiteral("QWidget#ratioWindow{background:%1;}").arg(background.name()));
    window.setObjectName(QStringLiteral("ratioWindow"));
    window.setAttribute(Qt::WA_StyledBackground);
    auto* button = new QPushButton(&window);
    button->setObjectName(objectName);
    window.resize(60, 60);
    button->move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(button->size(), QSize(20, 20));

    // The button paints its image alone (transparent around it): put both on the same colour.
    const QImage shown = over(button->grab().toImage(), background);
    QCOMPARE(shown.size(), QSize(40, 40));
    const QImage doubled(skinImage(QStringLiteral("default/") + image + QStringLiteral("@2x.png")));
    const QImage plain(skinImage(QStringLiteral("default/") + image + QStringLiteral(".png")));
    QCOMPARE(doubled.size(), QSize(40, 40));
    const QImage blownUp = plain.scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double toDouble = meanDifference(shown, over(doubled, background));
    const double toBlownUp = meanDifference(shown, over(blownUp, background));
    QVERIFY2(toDouble < 1.0 && toDouble < toBlownUp,
             qPrintable(QStringLiteral("differs from the @2x image by %1, from the plain one blown up by %2")
                            .arg(toDouble)
                            .arg(toBlownUp)));
}

void TestSkinRatio::iconsFromFiles()
{
    // Line edits and menus make QIcons from skin paths: they find the double by its name.
    const QString rel = QStringLiteral("default/MainFrame/Login/login_account");
    const QImage plain(skinImage(rel + QStringLiteral(".png")));
    const QImage doubled(skinImage(rel + QStringLiteral("@2x.png")));
    QVERIFY(!plain.isNull());
    const QPixmap pixmap = QIcon(skinImage(rel + QStringLiteral(".png"))).pixmap(plain.size());
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
             doubled.convertToFormat(QImage::Format_ARGB32));
}

void TestSkinRatio::entryIconsAtTheirDrawnSize()
{
    // A large entry draws its icon at half its side, here 55 of 110 logical pixels, 110
    // on the screen: made from the 150 pixel double, not from the 75 pixel plain image.
    const QColor background(SkinMgr::themeColor());
    QWidget window;
    window.resize(140, 140);
    auto* button =
        new HomePageFunctionBtn(QStringLiteral("LivePlay"), QStringLiteral("livePlayBtn"), &window);
    button->setStyleSheet(
        QStringLiteral("HomePageFunctionBtn{background:%1;border:none;}").arg(background.name()));
    // Away from the pointer's corner, so that it is not hovered.
    button->setGeometry(20, 20, 110, 110);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shown = over(button->grab().toImage(), background);
    QCOMPARE(shown.size(), QSize(220, 220));
    const QRect icon(2 * ((110 - 55) / 2), 2 * (110 / 8), 110, 110);
    const QImage drawn = shown.copy(icon);

    const QString rel = QStringLiteral("default/HomePage/livePlayBtn");
    const QImage fromDouble = over(QImage(skinImage(rel + QStringLiteral("@2x.png")))
                                       .scaled(110, 110, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                   background);
    const QImage fromPlain =
        over(QImage(skinImage(rel + QStringLiteral(".png"))).scaled(110, 110), background);
    const double toDouble = meanDifference(drawn, fromDouble);
    const double toPlain = meanDifference(drawn, fromPlain);
    QVERIFY2(toDouble < 3.0 && toDouble < toPlain,
             qPrintable(QStringLiteral("differs from the double by %1, from the plain image by %2")
                            .arg(toDouble)
                            .arg(toPlain)));
}

int main(int argc, char** argv)
{
    // Every screen at twice the pixels, as a 4K screen at 200 %.
    qputenv("QT_SCALE_FACTOR", "2");
    KvTest::prepareEnvironment();
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    TestSkinRatio tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return KvTest::runTests(&tc, argc, argv);
}

#include "tst_skinratio.moc"
