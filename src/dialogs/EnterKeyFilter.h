#pragma once

#include <QObject>

// Swallows presses of Escape, Return and Enter on the objects it watches, leaving one
// debug line for each, so that no key closes a window or presses one of its buttons.
class EnterKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit EnterKeyFilter(QObject* parent = nullptr);

    // Whether a key is one of the three that the filter swallows.
    static bool isFilteredKey(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
