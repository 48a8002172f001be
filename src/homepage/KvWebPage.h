#pragma once

#include "KvPage.h"
#include "webbridge/VmsWebWidgets.h"

#include <QByteArray>
#include <QString>

// One page of the local service as a page of the home page's stack: the service page in
// a web view container that fills the page. The page has no parent until the stack
// adopts it; deleting it deletes the container and with it the view, the page loaded in
// it and the bridge object.
class KvWebPage : public KvPage
{
    Q_OBJECT
public:
    KvWebPage(QWidget* owner, const QString& url);

    VmsWebWidgets& webWidgets() { return m_webWidgets; }
    QWidget* owner() const { return m_pOwner; }

    // The address of a service page: http, the loopback address, a colon, the port and
    // the path, with nothing between port and path.
    static QString serviceUrl(int port, const QByteArray& servicePath);
    // The same on the local service's port (ParamsMgr::g5rServerPort).
    static QString serviceUrl(const QByteArray& servicePath);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* m_pOwner = nullptr;
    // Declared after nothing it needs and destroyed before the page's children, so the
    // view is gone before the widget tree tears down.
    VmsWebWidgets m_webWidgets;
};
