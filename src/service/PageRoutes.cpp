/*
 * Registers GET routes and answers them from a folder on disk, plus one script from Qt's
 * resources. The bare folder path redirects to the one with a slash, and both page routes end in
 * servePage(), which picks the script, a plain file or the shell with its language set. Their
 * handlers capture this, so the object must outlive the table's use of them.
 */
#include "service/PageRoutes.h"

#include "service/ServiceCodes.h"
#include "service/ServiceHttp.h"
#include "service/StaticPath.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;
using namespace ServiceCode;
using ServiceHttp::answer;

QHttpServerResponse channelScript()
{
    QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!script.open(QIODevice::ReadOnly))
        return answer(NotFound);
    return QHttpServerResponse(QByteArrayLiteral("text/javascript"), script.readAll());
}

} // namespace

void PageRoutes::addTo(RouteTable& table)
{
    using A = Access;
    using B = BodyRule;
    // The SDK link's upgrade request is handed over as a WebSocket (never answered here).
    Route sdk{Method::Get, QStringLiteral("/sdk"), A::Public, {}, B::None, {}, [](const RouteCall&) {
                  return answer(NotFound);
              }};
    sdk.webSocket = true;
    table.add(std::move(sdk));
    // Without the trailing slash a browser would resolve the page's relative links against /web/
    // instead of /web/static/.
    table.add({Method::Get, QStringLiteral("/web/static"), A::Public, {}, B::None, {}, [](const RouteCall&) {
                   QHttpServerResponse response(Status::MovedPermanently);
                   response.setHeader("Location", "/web/static/");
                   return response;
               }});
    table.add(
        {Method::Get,
         QStringLiteral("/web/static/"),
         A::Public,
         {},
         B::None,
         {},
         [this](const RouteCall& call) { return servePage({}, ServiceHttp::languageOf(call.request)); }});
    table.add({Method::Get,
               QStringLiteral("/web/static/<tail>"),
               A::Public,
               {},
               B::None,
               {},
               [this](const RouteCall& call) {
                   return servePage(call.tail, ServiceHttp::languageOf(call.request));
               }});
}

QHttpServerResponse PageRoutes::servePage(const QByteArray& encodedPath, const QString& language) const
{
    const QByteArray path = encodedPath.isEmpty() ? QByteArrayLiteral("index.html") : encodedPath;
    // Checked before the folder is looked at, so a file of this name there is not served.
    if (path == "qwebchannel.js")
        return channelScript();
    const QString file = StaticPath::resolve(m_webRoot, path);
    if (file.isEmpty())
        return answer(NotFound);
    QFile content(file);
    if (!content.open(QIODevice::ReadOnly))
        return answer(NotFound);
    // The type comes from the file name alone; the content is not read for it.
    const QByteArray mime =
        QMimeDatabase().mimeTypeForFile(QFileInfo(file), QMimeDatabase::MatchExtension).name().toLatin1();
    if (path != "index.html")
        return QHttpServerResponse(mime, content.readAll());
    // The shell carries the page language, so that the first paint is already translated.
    QByteArray html = content.readAll();
    // For "de" the lang value in the opening tag becomes "de". The match is byte for byte, so a
    // shell whose tag is written differently goes out unchanged.
    if (language != QLatin1String("en"))
        html.replace("<html lang=\"en\">", "<html lang=\"" + language.toLatin1() + "\">");
    QHttpServerResponse response(mime, html);
    // The same URL yields different bytes per language, so a stored copy could show the wrong one.
    response.setHeader("Cache-Control", "no-store");
    return response;
}
