#pragma once

#include "KvCommonUIGlobal.h"

#include <QMenu>

// A menu of the title bar: frameless look from the skin, translucent corners.
// updateActionWith() makes the menu as wide as its widest entry (with its padding), so
// the entries never get cut when their texts change.
class KVCOMMONUI_EXPORT CustomMenu : public QMenu
{
    Q_OBJECT
public:
    CustomMenu(QWidget* parent, const QString& title);
    ~CustomMenu() override;

    void updateActionWith();

    static constexpr int kMinWidth = 120;
    static constexpr int kTextPadding = 48; // left padding, check mark and right margin
    static constexpr int kShortcutGap = 48; // between an action's text and its keys
    static constexpr int kItemFontPixels = 14;
};
