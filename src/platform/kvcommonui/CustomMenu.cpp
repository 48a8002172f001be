/*
 * Builds a popup menu in the skin's colours and fits its width to its actions. The constructor
 * reads the colours from SkinMgr once, so a menu that already exists keeps them. The width is not
 * followed automatically: updateActionWith() has to run after the actions, their texts or their
 * shortcuts have changed.
 */
#include "CustomMenu.h"

#include "SkinMgr.h"

#include <QFontMetrics>

CustomMenu::CustomMenu(QWidget* parent, const QString& title) : QMenu(title, parent)
{
    setObjectName(QStringLiteral("CustomMenu"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Without a translucent window the corners outside the 4 px radius would show as filled
    // squares.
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
    // The items are drawn at 14 px (the style sheet), which may be larger than font().
    QFont itemFont = font();
    itemFont.setPixelSize(kItemFontPixels);
    const QFontMetrics itemMetrics(itemFont);
    int widest = 0;
    int widestKeys = 0;
    // The widest text and the widest keys may come from different actions, because each forms its
    // own column. Texts of 90 and 60 with keys of 20 and 40 need 90 + 40, plus the gap and the
    // padding.
    for (const QAction* action : actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        widest = qMax(widest, metrics.horizontalAdvance(action->text()));
        // The menu draws the actions' keys in a column of their own at the right.
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        if (!keys.isEmpty())
            widestKeys = qMax(widestKeys, itemMetrics.horizontalAdvance(keys));
    }
    if (widestKeys > 0)
        widest += widestKeys + kShortcutGap;
    setFixedWidth(qMax(kMinWidth, widest + kTextPadding));
}
