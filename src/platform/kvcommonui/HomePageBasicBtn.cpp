/*
 * Draws a home page button whose object name also selects its icon, so the name "x" loads "x.png"
 * from the HomePage images. Without such an image the button shows its text alone.
 */
#include "HomePageBasicBtn.h"

#include "SkinMgr.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr qreal kNoRightOpacity = 0.4;
} // namespace

HomePageBasicBtn::HomePageBasicBtn(const QString& text, const QString& objectName, QWidget* parent)
    : QPushButton(text, parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    const QPixmap icon = SkinMgr::getPixmap(QStringLiteral("HomePage"), objectName + QStringLiteral(".png"));
    if (!icon.isNull()) {
        setIcon(QIcon(icon));
        setIconSize(QSize(24, 24));
    }
}

HomePageBasicBtn::~HomePageBasicBtn() = default;

void HomePageBasicBtn::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The property changes only the look: the button is faded and shows no hover or press, but it
    // still emits clicks.
    if (property("noRight").toBool()) {
        painter.setOpacity(kNoRightOpacity);
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}
