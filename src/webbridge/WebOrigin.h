#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Which pages the bridge serves, and where other addresses go.
namespace WebOrigin {

// True when url, parsed, has scheme http, host 127.0.0.1 and port servicePort (80 when
// the url names none). Never a text comparison: "http://127.0.0.1:PORT.evil" is not it.
bool isServiceOrigin(const QUrl& url, int servicePort);
// The same against the local service's configured port.
bool isServiceOrigin(const QUrl& url);

// True when url is the service's own page shell: the service's origin (above), no user
// name or password, and the path, in its encoded form, exactly "/web/static/" or
// "/web/static/index.html"; the query and the fragment (the pages' routes) are free. Any
// other path of the origin (another file, "/api/...", an encoded variant) is not.
bool isServicePage(const QUrl& url, int servicePort);
// The same against the local service's configured port.
bool isServicePage(const QUrl& url);

// http and https addresses may go to the system browser; nothing else.
bool isBrowserAddress(const QUrl& url);

// The origin of url as text for a log line ("http://host:port", or the scheme alone),
// so that paths and queries (which may carry session data) stay out of the log.
QString originForLog(const QUrl& url);

// Opens an http/https address in the system browser; any other address is refused with
// a debug line. False when refused or when the desktop could not open it.
bool openInSystemBrowser(const QUrl& url);

// Replaces the system browser (tests); an empty function restores it. GUI thread only.
using BrowserOpener = std::function<bool(const QUrl&)>;
void setBrowserOpener(BrowserOpener opener);

} // namespace WebOrigin
