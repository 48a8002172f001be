/*
 * Serves the list of file entries and the record exports over HTTP. addTo() enters the routes with
 * their access, body rule and text bounds, and the handlers check what is left to check before
 * they touch the shared state. New entries must name paths inside entryFolders(). An export is
 * only started here: ExportManager writes it in the background, and the client follows it by
 * asking for the task id it was given.
 */
#include "service/FileRoutes.h"

#include "service/ExportManager.h"
#include "service/FilePlaces.h"
#include "service/ServiceCodes.h"
#include "service/ServiceContext.h"
#include "service/ServiceHttp.h"
#include "service/ServiceState.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Method = QHttpServerRequest::Method;
using namespace ServiceCode;
using ServiceHttp::answer;
using ServiceHttp::text;

// A recording is saved by the remote playback page and by event retrieval's download.
const QList<Right> kRecordSavers{Right::RemotePlayback, Right::EventRetrieval};

} // namespace

void FileRoutes::addTo(RouteTable& table)
{
    using A = Access;
    using B = BodyRule;
    // Wraps a member function as a table handler. The wrapper keeps this, as do the lambdas below,
    // so the object must live as long as the table calls its handlers.
    auto bind = [this](QHttpServerResponse (FileRoutes::*handler)(const RouteCall&)) {
        return [this, handler](const RouteCall& call) { return (this->*handler)(call); };
    };
    table.add(
        {Method::Get, QStringLiteral("/api/files"), A::Login, {}, B::None, {}, [this](const RouteCall& call) {
             // A missing or non-numeric type turns into 0 and is passed on as such.
             const int type = call.request.query().queryItemValue(QStringLiteral("type")).toInt();
             return answer(Ok, {{QStringLiteral("files"), m_ctx.state->files(type)}});
         }});
    table.add({Method::Post,
               QStringLiteral("/api/files"),
               A::Login,
               {},
               B::JsonObject,
               {{"channelId", TextBounds::kName},
                {"filePath", TextBounds::kPath},
                {"thumbnail", TextBounds::kThumbnail}},
               bind(&FileRoutes::addEntry)});
    table.add({Method::Post,
               QStringLiteral("/api/files/delete"),
               A::Login,
               {},
               B::JsonObject,
               {{"filePath", TextBounds::kPath}},
               bind(&FileRoutes::removeEntries)});
    // Starting an export and following it carry the same list of rights, so whoever can start one
    // can also see how it goes. Change the two together.
    table.add({Method::Post,
               QStringLiteral("/api/export"),
               A::Login,
               kRecordSavers,
               B::JsonObject,
               {{"channelId", TextBounds::kName}, {"savePath", TextBounds::kPath}},
               bind(&FileRoutes::startExport)});
    table.add({Method::Get,
               QStringLiteral("/api/export/<arg>"),
               A::Login,
               kRecordSavers,
               B::None,
               {},
               [this](const RouteCall& call) {
                   // An unknown id gives an empty object, which becomes NotFound. A failed task is
                   // still known and is answered with Ok, its state saying "failed".
                   const QJsonObject task = m_ctx.exports->task(call.args.value(0));
                   return task.isEmpty() ? answer(NotFound) : answer(Ok, task);
               }});
}

// Built anew on every call, so a changed downloadPath counts from the next request on. That
// setting may be empty, which isInsideAny() skips. With the data in "/x/service", the client's
// folder "/x/snapshots" is added as well.
QStringList FileRoutes::entryFolders() const
{
    const QDir data(m_ctx.state->dataDir());
    QStringList folders{m_ctx.state->settings().value(QStringLiteral("downloadPath")).toString(),
                        data.filePath(QStringLiteral("media")), data.filePath(QStringLiteral("snapshots"))};
    // A client with an isolated data folder runs its service in "<that folder>/service" and
    // keeps its snapshots in "<that folder>/snapshots".
    if (QFileInfo(data.absolutePath()).fileName() == QLatin1String("service"))
        folders.append(QFileInfo(data.absolutePath()).dir().filePath(QStringLiteral("snapshots")));
    return folders + m_ctx.clientFolders;
}

QHttpServerResponse FileRoutes::addEntry(const RouteCall& call)
{
    const QString path = text(call.body, "filePath");
    const QString thumbnail = text(call.body, "thumbnail");
    // Insisting on a number matters because toInt() below would quietly turn a missing or textual
    // type into 0.
    if (!call.body.value(QStringLiteral("type")).isDouble() || path.isEmpty())
        return answer(BadRequest);
    // One list serves both checks, so the file and its thumbnail are held to the same folders.
    const QStringList folders = entryFolders();
    if (!FilePlaces::isInsideAny(path, folders))
        return answer(BadRequest, {}, QStringLiteral("filePath is not inside the client's folders"));
    // The thumbnail is optional. The inline form is tried first, as a data: text is no path and
    // would fail the folder check.
    if (!thumbnail.isEmpty() && !FilePlaces::isInlinePicture(thumbnail) &&
        !FilePlaces::isInsideAny(thumbnail, folders))
        return answer(BadRequest, {},
                      QStringLiteral("thumbnail is neither a picture nor inside the client's folders"));
    // The path is stored as the client wrote it, not in the canonical form used for the check. A
    // missing time is stored as 0.
    m_ctx.state->addFile({{QStringLiteral("type"), call.body.value(QStringLiteral("type")).toInt()},
                          {QStringLiteral("time"), call.body.value(QStringLiteral("time")).toInteger()},
                          {QStringLiteral("channelId"), text(call.body, "channelId")},
                          {QStringLiteral("filePath"), path},
                          {QStringLiteral("thumbnail"), thumbnail}});
    return answer(Ok);
}

QHttpServerResponse FileRoutes::removeEntries(const RouteCall& call)
{
    if (text(call.body, "filePath").isEmpty())
        return answer(BadRequest);
    // The count decides the answer: a path without entries gives 0 and so NotFound, also when the
    // same request is sent a second time.
    const int removed = m_ctx.state->removeFiles(text(call.body, "filePath"));
    return removed > 0 ? answer(Ok, {{QStringLiteral("removed"), removed}}) : answer(NotFound);
}

QHttpServerResponse FileRoutes::startExport(const RouteCall& call)
{
    const ChannelRef channel = m_ctx.state->channel(text(call.body, "channelId"));
    if (!channel.valid())
        return answer(NotFound, {}, QStringLiteral("unknown channel"));
    // The default of -1 marks a missing or non-numeric value, so that it fails the range check
    // instead of passing for time 0.
    const qint64 start = call.body.value(QStringLiteral("start")).toInteger(-1);
    const qint64 end = call.body.value(QStringLiteral("end")).toInteger(-1);
    // Start 100 with end 100 is refused as empty. The upper limit makes the casts to quint32 below
    // lossless, for start too, since it is smaller than end.
    if (start < 0 || end <= start || end > 0xffffffffLL)
        return answer(BadRequest, {}, QStringLiteral("bad time range"));
    QString error;
    const QString taskId =
        m_ctx.exports->start(channel, quint32(start), quint32(end), text(call.body, "savePath"), &error);
    // An empty id means nothing was started, and error then holds the reason from the path check
    // or from creating the file.
    if (taskId.isEmpty())
        return answer(BadRequest, {}, error);
    return answer(Ok, {{QStringLiteral("taskId"), taskId}});
}
