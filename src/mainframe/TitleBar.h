#pragma once

#include <QFrame>
#include <QPoint>

class HomePageMenuBtn;
class MainWindowBase;
class QPushButton;

// Title bar of a detached page window: a copy of the page's tab numbered among the open
// windows of its kind, and minimise, maximise and close buttons. The window is dragged by
// this bar (not while full screen); a double click maximises or restores it.
class TitleBar : public QFrame
{
    Q_OBJECT
public:
    TitleBar(HomePageMenuBtn* btn, int count, MainWindowBase* window);
    ~TitleBar() override;

    HomePageMenuBtn* tabCopy() const { return m_pTabCopy; }
    QPushButton* maxButton() const { return m_pMaxBtn; }

    // Text of the tab copy: the tab's text and the window's number among its kind.
    static QString numberedText(const QString& text, int count);

protected slots:
    void onMinBtnClicked();
    void onMaxNormalBtnClicked();
    void onCloseBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QPushButton* makeIconButton(const QString& objectName);

    QPushButton* m_pMinBtn = nullptr;
    QPushButton* m_pMaxBtn = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    QPoint m_dragOffset;
    MainWindowBase* m_pMainWindow = nullptr;
    HomePageMenuBtn* m_pTabCopy = nullptr;
};
