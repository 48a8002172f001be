#include "HomePageBasicBtn.h"

#include "SkinMgr.h"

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
