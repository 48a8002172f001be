/*
 * Finds a data folder by trying a fixed list of places in order and taking the first that exists.
 */
#include "platform/kvlogic/DataLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef KV_INSTALL_DATADIR
#define KV_INSTALL_DATADIR "/usr/local/share/kvclient"
#endif
#ifndef KV_INSTALL_REL_DATADIR
#define KV_INSTALL_REL_DATADIR "share/kvclient"
#endif

QString kvFindDataDir(const QString& sub)
{
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // For "translations" and a program in /opt/kv/bin: /opt/kv/bin/translations,
    // /opt/kv/bin/../share/kvclient/translations, then /usr/local/share/kvclient/translations.
    const QStringList candidates = {
        appDir + QLatin1Char('/') + sub,
        appDir + QStringLiteral("/../") + QStringLiteral(KV_INSTALL_REL_DATADIR) + QLatin1Char('/') + sub,
        QStringLiteral(KV_INSTALL_DATADIR) + QLatin1Char('/') + sub,
    };
    for (const QString& candidate : candidates) {
        if (!candidate.startsWith(QLatin1Char('/')) && appDir.isEmpty())
            continue;
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    // Nothing was found, so the returned folder may not exist.
    return QDir::cleanPath(candidates.first());
}
