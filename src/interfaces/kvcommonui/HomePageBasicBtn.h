#pragma once

#include "KvCommonUIGlobal.h"

#include <QPushButton>

// A small entry of the home page: an icon left of its text. The icon is chosen by the
// object name: "./skin/client/default/HomePage/<objectName>.png". With the dynamic
// property "noRight" set to true (a function the user has no right for) the entry is
// painted dimmed; it can still be clicked, so that its owner can say why nothing opens.
class KVCOMMONUI_EXPORT HomePageBasicBtn : public QPushButton
{
    Q_OBJECT
public:
    HomePageBasicBtn(const QString& text, const QString& objectName, QWidget* parent = nullptr);
    ~HomePageBasicBtn() override;

protected:
    void paintEvent(QPaintEvent* e) override;
};
