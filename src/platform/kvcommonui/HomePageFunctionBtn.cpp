#include "HomePageFunctionBtn.h"

#include "SkinMgr.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace {
constexpr qreal kNoRightOpacity = 0.35;
// Room kept free at each side of the text.
constexpr int kTextSide = 4;
constexpr int kSmallestTextPixels = 10;
} // namespace

HomePageFunctionBtn::HomePageFunctionBtn(const QString& text, const QString& objectName, QWidget* parent)
    : QPushButton(text, parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The icon is drawn at half the button's side, which follows the window: take the double
    // image whatever the screen and scale it smoothly, so it stays sharp at every size.
    constexpr qreal kIconRatio = 2.0;
    m_icon = SkinMgr::getPixmap(QStringLiteral("HomePage"), objectName + QStringLiteral(".png"), QSize(), -1,
                                -1, kIconRatio);
    m_hoverIcon = SkinMgr::getPixmap(QStringLiteral("HomePage"), objectName + QStringLiteral("_hover.png"),
                                     QSize(), -1, -1, kIconRatio);
}

HomePageFunctionBtn::~HomePageFunctionBtn() = default;

void HomePageFunctionBtn::paintEvent(QPaintEvent* e)
{
    // The frame and background come from the style sheet; icon and text are drawn here,
    // icon above text, centred.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    const bool noRight = property("noRight").toBool();
    QPainter painter(this);
    if (noRight) {
        painter.setOpacity(kNoRightOpacity);
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken);
    }
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    Q_UNUSED(e);

    const QPixmap& icon = (m_bHovered && !noRight && !m_hoverIcon.isNull()) ? m_hoverIcon : m_icon;
    const int iconSide = qMin(width(), height()) / 2;
    const QRect iconRect((width() - iconSide) / 2, height() / 8, iconSide, iconSide);
    if (!icon.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(iconRect, icon);
    }
    const QRect textRect(kTextSide, iconRect.bottom() + 8, width() - 2 * kTextSide,
                         height() - iconRect.bottom() - 8);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(textFont(text(), font(), textRect.size()));
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QFontMetrics metrics(painter.font());
    // A word too long even for the smallest size ends in an ellipsis instead of being cut.
    QStringList lines;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        lines << metrics.elidedText(word, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, flags, lines.join(QLatin1Char(' ')));
}

QFont HomePageFunctionBtn::textFont(const QString& text, const QFont& base, const QSize& room)
{
    QFont font = base;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool pixels = font.pixelSize() > 0;
    int size = pixels ? font.pixelSize() : font.pointSize();
    const int smallest = pixels ? kSmallestTextPixels : kSmallestTextPixels * 3 / 4;
    for (; size > smallest; --size) {
        const QFontMetrics metrics(font);
        const bool wordsFit = std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
            return metrics.horizontalAdvance(word) <= room.width();
        });
        const QRect needed = metrics.boundingRect(QRect(QPoint(0, 0), QSize(room.width(), 10000)),
                                                  Qt::AlignHCenter | Qt::TextWordWrap, text);
        if (wordsFit && needed.height() <= room.height())
            break;
        if (pixels)
            font.setPixelSize(size - 1);
        else
            font.setPointSize(size - 1);
    }
    return font;
}

void HomePageFunctionBtn::enterEvent(QEnterEvent* e)
{
    m_bHovered = true;
    update();
    QPushButton::enterEvent(e);
}

void HomePageFunctionBtn::leaveEvent(QEvent* e)
{
    m_bHovered = false;
    update();
    QPushButton::leaveEvent(e);
}
