#pragma once

#include <QByteArray>
#include <QWidget>

class MyWebWidgets;
class QPushButton;

// The real-time alarm panel of the main window: the service's real-time alarm page with
// two small buttons over its top-right corner, one that closes the panel and one that
// hides it and asks for the full alarm page. A child widget of the main window.
class RealAlarmInfoDlg : public QWidget
{
    Q_OBJECT
public:
    RealAlarmInfoDlg(QWidget* parent, const QByteArray& url);

    void showDlg(bool show);

    // The widget the page is shown in; it always covers the whole panel.
    QWidget* pageWidget() const;

    static constexpr const char* kCloseButtonName = "alarmCloseBtn";
    static constexpr const char* kSmallPageButtonName = "alarmSmallPageBtn";

signals:
    void jumpAlarmInfoPage();
    void sig_updateState(bool show);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void loadPage(const QByteArray& url);
    void buildButtons();
    void onCloseBtnClicked();
    void onSmallPageBtnClicked();

    // Shows the page; the panel's first child, so it lies under the buttons.
    MyWebWidgets* m_pPageView = nullptr;
    QPushButton* m_pCloseBtn = nullptr;
    QPushButton* m_pSmallPageBtn = nullptr;
};
