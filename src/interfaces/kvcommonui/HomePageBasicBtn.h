#pragma once

#include "KvCommonUIGlobal.h"

#include <QPushButton>

// A small entry of the home page: an icon left of its text. The icon is chosen by the
// object name: "./skin/client/default/HomePage/<objectName>.png".
class KVCOMMONUI_EXPORT HomePageBasicBtn : public QPushButton
{
    Q_OBJECT
public:
    HomePageBasicBtn(const QString& text, const QString& objectName, QWidget* parent = nullptr);
    ~HomePageBasicBtn() override;
};
