/*
 * Implements a checkable tab button with a close mark, a shortened title and detection of being
 * dragged out of its strip. Press, move and release share the pressed and dragging flags: press
 * records the start point, move turns a long enough movement into a drag, and release decides
 * between a normal click and dragOuted(). Painting and size hints use the same left and right text
 * margins, so the title stays clear of the icon and the close mark.
 */
#include "HomePageMenuBtn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kCloseSize = 16;
constexpr int kCloseMargin = 8;
// The icon on the left and the close mark on the right keep the text between them.
constexpr int kTextLeft = 36;
// 16 + 2 * 8 = 32 pixels: the close mark with its margin on both sides.
constexpr int kTextRight = kCloseSize + 2 * kCloseMargin;
// Spare pixels in the size hint, so that a tab at its hinted width does not shorten its title
// because of rounding.
constexpr int kTextSlack = 4;
constexpr qreal kNoRightOpacity = 0.4;
} // namespace

HomePageMenuBtn::HomePageMenuBtn(const QString& text, const QString& objectName, QWidget* parent)
    : QPushButton(text, parent)
{
    setObjectName(objectName);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
    setToolTip(text);
    // Room for the icon on the left and the close mark on the right.
    setStyleSheet(QStringLiteral("HomePageMenuBtn{padding-left:%1px;padding-right:%2px;}")
                      .arg(kTextLeft)
                      .arg(kTextRight));

    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName(QStringLiteral("tabCloseBtn"));
    m_pCloseBtn->setProperty("buttonType", QStringLiteral("typeIconBtn"));
    m_pCloseBtn->setFixedSize(kCloseSize, kCloseSize);
    m_pCloseBtn->setCursor(Qt::PointingHandCursor);
    m_pCloseBtn->setToolTip(tr("Close"));
    m_pCloseBtn->setAccessibleName(tr("Close"));
    // Clicking the mark must not take the keyboard focus from the widget that has it.
    m_pCloseBtn->setFocusPolicy(Qt::NoFocus);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &HomePageMenuBtn::closeMenu);
}

HomePageMenuBtn::~HomePageMenuBtn() = default;

QString HomePageMenuBtn::btnText() const
{
    return text();
}

QString HomePageMenuBtn::btnObjectName() const
{
    return objectName();
}

void HomePageMenuBtn::setCheckedState(bool checked)
{
    setChecked(checked);
    // The checked look comes from the style sheet; re-polish so it follows at once.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

QString HomePageMenuBtn::displayedText() const
{
    // At a width of 160 the title gets 160 - 36 - 32 = 92 pixels. The lower bound of 0 covers a
    // button narrower than its margins.
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, width() - kTextLeft - kTextRight));
}

QSize HomePageMenuBtn::sizeHint() const
{
    // A title 60 pixels wide asks for 36 + 60 + 4 + 32 = 132, which is then held between kMinWidth
    // and kMaxWidth.
    const int wanted = kTextLeft + fontMetrics().horizontalAdvance(text()) + kTextSlack + kTextRight;
    return {qBound(kMinWidth, wanted, kMaxWidth), QPushButton::sizeHint().height()};
}

QSize HomePageMenuBtn::minimumSizeHint() const
{
    return {kMinWidth, QPushButton::minimumSizeHint().height()};
}

bool HomePageMenuBtn::event(QEvent* e)
{
    // The tool tip follows the title, which may change with the language; a tab without
    // the right keeps its owner's tool tip.
    if (e->type() == QEvent::ToolTip && !property("noRight").toBool() && toolTip() != text())
        setToolTip(text());
    return QPushButton::event(e);
}

void HomePageMenuBtn::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    if (property("noRight").toBool())
        painter.setOpacity(kNoRightOpacity);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the drawn text is shortened; text() keeps the full title for btnText(), the tool tip
    // and the size hint.
    option.text = displayedText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

void HomePageMenuBtn::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_bPressed = true;
        m_bDragging = false;
        m_pressGlobal = e->globalPosition().toPoint();
    }
    QPushButton::mousePressEvent(e);
}

void HomePageMenuBtn::mouseMoveEvent(QMouseEvent* e)
{
    // The distance is the sum of both axes, so with a start distance of 10 a move of 6 across and
    // 4 down already counts. Once set, the flag stays until the next press or release, even if the
    // pointer comes back.
    if (m_bPressed && !m_bDragging &&
        (e->globalPosition().toPoint() - m_pressGlobal).manhattanLength() >=
            QApplication::startDragDistance())
        m_bDragging = true;
    QPushButton::mouseMoveEvent(e);
}

void HomePageMenuBtn::mouseReleaseEvent(QMouseEvent* e)
{
    // Worked out before the flags are cleared below, since it depends on both of them. A drag that
    // ends inside the strip goes to the base class like any other release.
    const bool dropOutside = e->button() == Qt::LeftButton && m_bPressed && m_bDragging &&
                             isOutsideStrip(e->globalPosition().toPoint());
    if (e->button() == Qt::LeftButton) {
        m_bPressed = false;
        m_bDragging = false;
    }
    if (dropOutside) {
        // A drop outside the strip is a drag-out, not a click.
        setDown(false);
        e->accept();
        // Emitted last, when the button's own state is already reset for whatever the receiver
        // does.
        emit dragOuted();
        return;
    }
    QPushButton::mouseReleaseEvent(e);
}

void HomePageMenuBtn::resizeEvent(QResizeEvent* e)
{
    QPushButton::resizeEvent(e);
    // Keeps the mark 8 pixels from the right edge and centred vertically: in a 160 x 40 button it
    // sits at (136, 12).
    m_pCloseBtn->move(width() - kCloseSize - kCloseMargin, (height() - kCloseSize) / 2);
}

bool HomePageMenuBtn::isOutsideStrip(const QPoint& globalPos) const
{
    // The parent widget is taken as the strip; a button without a parent is its own strip.
    const QWidget* strip = parentWidget() ? parentWidget() : this;
    const QRect stripRect(strip->mapToGlobal(QPoint(0, 0)), strip->size());
    return !stripRect.contains(globalPos);
}
