#include "CustomMenu.h"

#include "SkinMgr.h"

#include <QFontMetrics>

CustomMenu::CustomMenu(QWidget* parent, const QString& title) : QMenu(title, parent)
{
    setObjectName(QStringLiteral("CustomMenu"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QMenu{background:%1;border:1px solid %2;border-radius:4px;padding:4px 0px;}"
                                 "QMenu::item{color:%3;padding:0px 24px 0px 12px;height:32px;font-size:14px;}"
                                 "QMenu::item:selected{background:%4;}"
                                 "QMenu::item:disabled{color:%5;}")
                      .arg(SkinMgr::themeColor(), SkinMgr::dlgBorderColor(), SkinMgr::oneLevelTextColor(),
                           SkinMgr::listHover(), SkinMgr::thirdLevelTextColor()));
}

CustomMenu::~CustomMenu() = default;

void CustomMenu::updateActionWith()
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QAction* action : actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        // An action's keys are drawn at its right, after a gap.
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        const int keysWidth = keys.isEmpty() ? 0 : metrics.horizontalAdvance(keys) + kShortcutGap;
        widest = qMax(widest, metrics.horizontalAdvance(action->text()) + keysWidth);
    }
    setFixedWidth(qMax(kMinWidth, widest + kTextPadding));
}
