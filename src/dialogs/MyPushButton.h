#pragma once

#include <QPushButton>

// A push button without keyboard activation: Return and Enter do nothing, so a key
// pressed in a window never clicks one of its buttons by accident.
class MyPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit MyPushButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
