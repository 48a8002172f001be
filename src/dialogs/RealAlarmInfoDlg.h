#pragma once

#include "webbridge/VmsWebWidgets.h"

#include <QByteArray>
#include <QWidget>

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

    // The view the page is shown in; it always covers the whole panel (a resize during
    // the first load takes effect when the load finishes).
    QWidget* pageWidget() const;
    VmsWebWidgets& webWidgets() { return m_pageView; }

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

    // Shows the page; its view is the panel's first child, so it lies under the buttons.
    VmsWebWidgets m_pageView;
    QPushButton* m_pCloseBtn = nullptr;
    QPushButton* m_pSmallPageBtn = nullptr;
};
