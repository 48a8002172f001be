#pragma once

#include "KvCommonUIGlobal.h"

#include <QPoint>
#include <QPushButton>

// A tab of the home page's tab strip: its text, a close mark on its right and a look
// chosen by its object name. Closing the tab emits closeMenu(); pressing it and
// releasing the left button outside the tab strip (the parent widget, or the tab itself
// when it has none) emits dragOuted() instead of a click.
class KVCOMMONUI_EXPORT HomePageMenuBtn : public QPushButton
{
    Q_OBJECT
public:
    HomePageMenuBtn(const QString& text, const QString& objectName, QWidget* parent = nullptr);
    ~HomePageMenuBtn() override;

    QString btnText() const;
    QString btnObjectName() const;
    void setCheckedState(bool checked);

    QPushButton* closeButton() const { return m_pCloseBtn; }

signals:
    void closeMenu();
    void dragOuted();

protected:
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
