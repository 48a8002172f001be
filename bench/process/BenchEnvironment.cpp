/*
 * Prepares the environment variables that Qt and its web engine read at start-up, first for the
 * calling process and then for the programs it starts. childEnvironment() copies the caller's
 * variables, so whatever prepare() has set by then reaches the child too.
 */
#include "BenchEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace BenchEnvironment {

void prepare()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag :
         {"--disable-gpu", "--disable-gpu-compositing", "--disable-background-networking"}) {
        if (!flags.contains(flag))
            flags += QByteArray(" ") + flag;
    }
    // Flags the caller had set stay in front; the trim drops the leading space left when there
    // were none.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web engine prints its graphics set-up at every start.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
}

QProcessEnvironment childEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir root(home);
    // Creates home itself with any absent parents; the three folders below it are only named here.
    root.mkpath(QStringLiteral("."));
    environment.insert(QStringLiteral("HOME"), root.absolutePath());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.absoluteFilePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.absoluteFilePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.absoluteFilePath(QStringLiteral("cache")));
    return environment;
}

QString programPath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

} // namespace BenchEnvironment
