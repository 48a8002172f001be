#pragma once

#include "ServiceProcess.h"

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QCoreApplication;

// What the client benchmarks (start-up, idle, memory) share: a running local service with its
// administrator, and a data folder for kvclient --data-dir in which the login dialog
// logs in by itself ("Remember Password" and "Auto Login" set, the login saved).
//
// The data folder is prepared by the benchmark process itself, through the client's own
// code, so the benchmark must call prepareEnvironment() before its application object
// exists and use the client's application names.
class ClientSetup
{
public:
    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "Admin@123";

    explicit ClientSetup(const QString& scratch);

    // The client's organization and application names, which its settings and data
    // folders follow.
    static void setApplicationNames(QCoreApplication& app);

    // Before the application object: the standard folders of the data folder.
    void prepareEnvironment() const;
    // Starts the service and creates the administrator; serviceArguments go to kvservice
    // after its own (see ServiceProcess::start).
    bool startService(QString* error, const QStringList& serviceArguments = {});
    // Starts the service, creates the administrator and prepares the data folder.
    bool prepare(QString* error, const QStringList& serviceArguments = {});

    QString clientDir() const { return m_clientDir; }
    ServiceProcess& service() { return m_service; }

    // kvclient with the service's port, the data folder and English.
    QString clientProgram() const;
    QStringList clientArguments() const;
    QProcessEnvironment clientEnvironment() const;

    // The bare baseline showing one service page with a session of its own.
    QString bareProgram() const;
    QStringList bareArguments() const;
    QProcessEnvironment bareEnvironment() const;
    // A fresh session token for the bare baseline (its standard input); empty on failure.
    QByteArray bareInput();

    // The lines of the client's log written at or after since, as (time, text).
    QList<QPair<QDateTime, QString>> logSince(const QDateTime& since) const;

private:
    QString m_scratch;
    QString m_clientDir;
    ServiceProcess m_service;
};
