#pragma once

#include "service/RouteTable.h"

// The management pages under /web/static/ (only files inside the pages folder) and the
// SDK link's upgrade path.
class PageRoutes
{
public:
    explicit PageRoutes(const QString& webRoot) : m_webRoot(webRoot) {}
    void addTo(RouteTable& table);

private:
    // encodedPath: below /web/static/, still percent-encoded; empty: index.html.
    QHttpServerResponse servePage(const QByteArray& encodedPath, const QString& language) const;

    QString m_webRoot;
};
