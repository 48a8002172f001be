#include "HomePageFunctionBtn.h"

#include "SkinMgr.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
constexpr qreal kNoRightOpacity = 0.35;
} // namespace

HomePageFunctionBtn::HomePageFunctionBtn(const QString& text, const QString& objectName, QWidget* parent)
    : QPushButton(text, parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_icon = SkinMgr::getPixmap(QStringLiteral("HomePage"), objectName + QStringLiteral(".png"));
    m_hoverIcon = SkinMgr::getPixmap(QStringLiteral("HomePage"), objectName + QStringLiteral("_hover.png"));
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
    if (!icon.isNull())
        painter.drawPixmap(iconRect, icon);
    const QRect textRect(0, iconRect.bottom() + 8, width(), height() - iconRect.bottom() - 8);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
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
