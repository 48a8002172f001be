#pragma once

#include "ServiceFixture.h"

#include <QString>

#include <memory>

class HomePageUI;
class QWebEnginePage;

// What every exchange benchmark runs against: the local service in a thread of its own,
// its super administrator logged in, and (on request) the home page that answers the
// pages' messages exactly as in the client.
class BenchSession
{
public:
    BenchSession();
    ~BenchSession();

    // Starts the service and logs in; false (with a message on standard error) when
    // either fails.
    bool start();
    // The home page, made on first use; it connects itself to the relay.
    HomePageUI* homePage();
    // The home page shown at 1280 x 800 with its device page opened through its entry and
    // loaded: the web engine page it shows; nullptr (with a message on standard error) when
    // it did not open or load.
    QWebEnginePage* openDevicePage();
    // Shows a page of nothing but script (see BenchPages::bareHtml) in page, as if served
    // from the service's "/web/static/"; false when it did not load.
    bool showBarePage(QWebEnginePage* page, const QString& script, bool channel) const;

    ServiceFixture& service() { return *m_service; }
    // http://127.0.0.1:<port><path>
    QString serviceUrl(const QString& path) const;
    QString token() const { return m_token; }

private:
    std::unique_ptr<ServiceFixture> m_service;
    std::unique_ptr<HomePageUI> m_home;
    QString m_token;
};
