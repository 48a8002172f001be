/*
 * Finds the row for a request by comparing path and pattern part by part, in the order the rows
 * were added. lookup() goes on after a hit to collect the methods of every row with that path,
 * which lets the caller tell an unknown path from a wrong method.
 */
#include "service/RouteTable.h"

namespace {

using Method = QHttpServerRequest::Method;

} // namespace

void RouteTable::add(Route route)
{
    // Growing the vector can move the rows, so Route pointers from an earlier lookup() may not
    // survive an add().
    m_routes.push_back(std::move(route));
}

bool RouteTable::matches(const QString& pattern, const QByteArray& path, QStringList* args, QByteArray* tail)
{
    const QList<QByteArray> parts = path.split('/');
    const QStringList want = pattern.split(QLatin1Char('/'));
    for (int i = 0; i < want.size(); ++i) {
        if (want[i] == QLatin1String("<tail>")) {
            if (i != want.size() - 1 || i >= parts.size())
                return false;
            // With a tail after "/f/", the path "/f/a/b%20c" gives "a/b%20c", while "/f/" has
            // nothing left and fails.
            QByteArray rest = parts.mid(i).join('/');
            if (rest.isEmpty())
                return false;
            *tail = rest;
            return true;
        }
        if (i >= parts.size())
            return false;
        if (want[i] == QLatin1String("<arg>")) {
            if (parts[i].isEmpty())
                return false;
            // Decoding follows the split, so "a%2Fb" stays one argument, "a/b".
            args->append(QString::fromUtf8(QByteArray::fromPercentEncoding(parts[i])));
        } else if (parts[i] != want[i].toLatin1()) {
            return false;
        }
    }
    // Left-over path parts fail: "/f/" splits into three parts, the pattern "/f" into two.
    return parts.size() == want.size();
}

RouteTable::Lookup RouteTable::lookup(const QByteArray& encodedPath, Method method) const
{
    Lookup result;
    for (const Route& route : m_routes) {
        // A failed match can leave arguments behind, so each row gets its own list.
        QStringList args;
        QByteArray tail;
        if (!matches(route.pattern, encodedPath, &args, &tail))
            continue;
        result.pathKnown = true;
        result.allowed |= route.methods;
        if (!result.route && route.methods.testFlag(method)) {
            result.route = &route;
            result.args = args;
            result.tail = tail;
        }
    }
    return result;
}

QByteArray RouteTable::methodNames(QHttpServerRequest::Methods methods)
{
    static const std::pair<Method, const char*> kNames[] = {
        {Method::Get, "GET"},         {Method::Head, "HEAD"},     {Method::Post, "POST"},
        {Method::Put, "PUT"},         {Method::Delete, "DELETE"}, {Method::Patch, "PATCH"},
        {Method::Options, "OPTIONS"},
    };
    QList<QByteArray> names;
    for (const auto& [method, name] : kNames) {
        if (methods.testFlag(method))
            names.append(name);
    }
    return names.join(", ");
}
