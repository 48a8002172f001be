#pragma once

#include "service/RouteTable.h"

struct ServiceContext;

// File entries (recordings and pictures the client keeps) and record export.
class FileRoutes
{
public:
    explicit FileRoutes(ServiceContext& context) : m_ctx(context) {}
    void addTo(RouteTable& table);

    // The folders a file entry may name: the download folder of the settings (once set),
    // the service's media folder and its event pictures, the client's snapshot folder
    // beside an isolated service, and KvServiceOptions::clientFolders.
    QStringList entryFolders() const;

private:
    QHttpServerResponse addEntry(const RouteCall& call);
    QHttpServerResponse removeEntries(const RouteCall& call);
    QHttpServerResponse startExport(const RouteCall& call);

    ServiceContext& m_ctx;
};
