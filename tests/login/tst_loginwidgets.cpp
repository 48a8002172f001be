#include "KvTestMain.h"
#include "login/widgets/CircleWidget.h"
#include "login/widgets/CustomListView.h"
#include "login/widgets/CustomTooltip.h"
#include "login/widgets/LanguageComboBox.h"
#include "login/widgets/LineWidget.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringListModel>

namespace {

const QString kLongText1 = QStringLiteral("Where is your favorite place to travel in the whole wide world?");
const QString kLongText2 = QStringLiteral("What is the name of the street you lived in as a small child?");

// Compares channel by channel and ignores alpha. A tolerance of 100 around red accepts (160, 0,
// 0), off by 95, but not (150, 0, 0), off by 105.
bool isColor(const QImage& image, int x, int y, const QColor& color, int tolerance = 40)
{
    const QColor c = image.pixelColor(x, y);
    return qAbs(c.red() - color.red()) <= tolerance && qAbs(c.green() - color.green()) <= tolerance &&
           qAbs(c.blue() - color.blue()) <= tolerance;
}

// Leaves the widget with a changed palette. grab() renders at the device pixel ratio, so the
// callers' fixed coordinates hold at a ratio of 1.
QImage paintedImage(QWidget& widget)
{
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestLoginWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fittingItemShowsNoTooltip();
    void tooltipMovesOnlyForAnotherItem();
    void leavingTheListHidesTheTooltip();
    void rightPressOnLanguageBoxOpensNothing();
    void circleOfWideWidgetIsCentred();
    void lineIsABandAlongTheBottom();

private:
    // Moves the pointer to x pixels into the item of row (or below the items for row -1)
    // and returns the global pointer position.
    QPoint moveTo(int row, int x);

    CustomListView* m_view = nullptr;
    QStringListModel* m_model = nullptr;
};

void TestLoginWidgets::init()
{
    m_model = new QStringListModel({QStringLiteral("Short"), kLongText1, kLongText2});
    m_view = new CustomListView;
    m_view->setModel(m_model);
    m_view->setFixedSize(200, 200);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // The tooltip tests mean something only if the font in use makes the long text overflow the
    // view and lets the short one fit.
    QVERIFY(QFontMetrics(m_view->font()).horizontalAdvance(kLongText1) > m_view->width());
    QVERIFY(QFontMetrics(m_view->font()).horizontalAdvance(QStringLiteral("Short")) < m_view->width());
}

void TestLoginWidgets::cleanup()
{
    // A view does not own its model, so both are deleted here, the view first so that it does not
    // outlive the model it uses.
    delete m_view;
    delete m_model;
    m_view = nullptr;
    m_model = nullptr;
}

QPoint TestLoginWidgets::moveTo(int row, int x)
{
    QPoint pos;
    // visualRect() gives viewport coordinates, hence the mapping through the viewport below. Row
    // -1 aims 20 pixels under the last item, where no item lies.
    if (row < 0) {
        const QRect last = m_view->visualRect(m_model->index(m_model->rowCount() - 1));
        pos = QPoint(x, last.bottom() + 20);
    } else {
        const QRect item = m_view->visualRect(m_model->index(row));
        pos = QPoint(item.left() + x, item.center().y());
    }
    const QPoint global = m_view->viewport()->mapToGlobal(pos);
    QMouseEvent move(QEvent::MouseMove, pos, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view->viewport(), &move);
    return global;
}

void TestLoginWidgets::fittingItemShowsNoTooltip()
{
    CustomTooltip* tip = m_view->tooltip();
    moveTo(0, 5);
    QVERIFY(!tip->isVisible());

    moveTo(1, 5);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->label()->text(), kLongText1);

    moveTo(0, 5);
    QVERIFY(!tip->isVisible());

    // Back on the long item after the short one: shown again.
    moveTo(1, 5);
    QVERIFY(tip->isVisible());
    moveTo(-1, 5);
    QVERIFY(!tip->isVisible());
}

void TestLoginWidgets::tooltipMovesOnlyForAnotherItem()
{
    CustomTooltip* tip = m_view->tooltip();
    const QPoint first = moveTo(1, 5);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->pos(), first + QPoint(10, 10));

    // 55 pixels further right within the same item: a tooltip that followed the pointer would fail
    // here.
    moveTo(1, 60);
    QCOMPARE(tip->pos(), first + QPoint(10, 10));

    const QPoint second = moveTo(2, 30);
    // Without a real change of position, the next check could pass with a tooltip that stayed put.
    QVERIFY(second != first);
    QCOMPARE(tip->pos(), second + QPoint(10, 10));
    QCOMPARE(tip->label()->text(), kLongText2);
}

void TestLoginWidgets::leavingTheListHidesTheTooltip()
{
    moveTo(2, 5);
    QVERIFY(m_view->tooltip()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_view, &leave);
    QVERIFY(!m_view->tooltip()->isVisible());

    // The same item shows its tool tip again once the pointer comes back.
    moveTo(2, 5);
    QVERIFY(m_view->tooltip()->isVisible());
}

void TestLoginWidgets::rightPressOnLanguageBoxOpensNothing()
{
    LanguageComboBox box;
    box.addItems({QStringLiteral("English"), QStringLiteral("Deutsch")});
    box.resize(170, 24);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QLineEdit* edit = box.lineEdit();
    QVERIFY(edit);
    QVERIFY(edit->isReadOnly());

    const QPoint pos = edit->rect().center();
    QTest::mousePress(edit, Qt::RightButton, Qt::NoModifier, pos);
    // The window system follows a right press with a context-menu request.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, pos, edit->mapToGlobal(pos));
    QCoreApplication::sendEvent(edit, &menuRequest);
    QTest::mouseRelease(edit, Qt::RightButton, Qt::NoModifier, pos);
    // Delivers events still queued after the right click, so a popup opened through one of them is
    // seen by the checks below.
    QCoreApplication::processEvents();
    QVERIFY(!box.view()->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    // Counter-check: a left press at the same spot does open the list, so the box was able to
    // react. It is polled because the popup may appear after the press returns.
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, pos);
    QTRY_VERIFY_WITH_TIMEOUT(box.view()->isVisible(), 2000);
    box.hidePopup();
}

void TestLoginWidgets::circleOfWideWidgetIsCentred()
{
    CircleWidget circle(QString(), nullptr);
    circle.resize(120, 40);
    circle.m_ringColor = Qt::red;
    circle.m_fillColor = Qt::blue;
    const QImage image = paintedImage(circle);

    // Red ring pixels along the middle row and the middle column.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (isColor(image, x, 20, Qt::red, 100)) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (isColor(image, 60, y, Qt::red, 100)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    QVERIFY2(left >= 0 && top >= 0, "no ring painted");
    // Diameter: the height minus 2; centred horizontally in the wide widget.
    QVERIFY2(qAbs((right - left) - 38) <= 2,
             qPrintable(QString(QStringLiteral("%1..%2")).arg(left).arg(right)));
    QVERIFY2(qAbs((bottom - top) - 38) <= 2,
             qPrintable(QString(QStringLiteral("%1..%2")).arg(top).arg(bottom)));
    QVERIFY2(qAbs((left + right) / 2 - 60) <= 1,
             qPrintable(QString(QStringLiteral("%1..%2")).arg(left).arg(right)));
    QVERIFY(isColor(image, 60, 20, Qt::blue));
    QVERIFY(isColor(image, 20, 20, Qt::black));
    QVERIFY(isColor(image, 100, 20, Qt::black));
    QVERIFY(isColor(image, 42, 2, Qt::black)); // a circle, not a square
}

void TestLoginWidgets::lineIsABandAlongTheBottom()
{
    LineWidget line(nullptr);
    line.resize(150, 4);
    line.m_lineColor = Qt::green;
    const QImage image = paintedImage(line);
    // Both ends and the middle are sampled to show that the band spans the width. Tolerance 0
    // demands pure green, so a line blended across pixel rows would fail.
    for (const int x : {0, 75, 149}) {
        QVERIFY(isColor(image, x, 0, Qt::black));
        QVERIFY(isColor(image, x, 1, Qt::black));
        QVERIFY(isColor(image, x, 2, Qt::green, 0));
        QVERIFY(isColor(image, x, 3, Qt::green, 0));
    }
}

KV_TEST_MAIN(TestLoginWidgets)
#include "tst_loginwidgets.moc"
