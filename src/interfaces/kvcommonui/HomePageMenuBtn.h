#pragma once

#include "KvCommonUIGlobal.h"

#include <QPoint>
#include <QPushButton>

// A tab of the home page's tab strip: its text, a close mark on its right and a look
// chosen by its object name. Closing the tab emits closeMenu(); pressing it and
// releasing the left button outside the tab strip (the parent widget, or the tab itself
// when it has none) emits dragOuted() instead of a click. Its width stays between
// kMinWidth and kMaxWidth; a title too long for the tab ends in an ellipsis and the full
// title is the tab's tool tip. The close mark always lies inside the tab.
//
// With the dynamic property "noRight" set to true (a function the user has no right for)
// the tab is painted dimmed and keeps the tool tip its owner gave it; it still emits its
// signals, so the owner decides what a click does.
class KVCOMMONUI_EXPORT HomePageMenuBtn : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 136;
    static constexpr int kMaxWidth = 200;

    HomePageMenuBtn(const QString& text, const QString& objectName, QWidget* parent = nullptr);
    ~HomePageMenuBtn() override;

    QString btnText() const;
    QString btnObjectName() const;
    void setCheckedState(bool checked);

    QPushButton* closeButton() const { return m_pCloseBtn; }
    // The title as painted: the full title, or its start and an ellipsis when too long.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void closeMenu();
    void dragOuted();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool isOutsideStrip(const QPoint& globalPos) const;

    QPushButton* m_pCloseBtn = nullptr;
    QPoint m_pressGlobal;
    bool m_bPressed = false;
    bool m_bDragging = false;
};
