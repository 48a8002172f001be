#pragma once

#include <QComboBox>

// The language choice: a read-only, right-aligned text that opens the list on a left
// press. Other presses on the text do nothing, and no context menu is offered.
class LanguageComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LanguageComboBox(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
