/*
 * Loads one language's file, such as kvclient_de, from the translations folder beside the
 * executable and keeps it installed until destruction.
 */
#include "ScopedTranslation.h"

#include <QCoreApplication>
#include <QDir>

namespace KvTest {

ScopedTranslation::ScopedTranslation(const QString& language)
    : m_folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")))
{
    // m_ready keeps its initial true here, so isReady() holds with nothing installed.
    if (language.isEmpty())
        return;
    m_installed = m_translator.load(QStringLiteral("kvclient_") + language, m_folder) &&
                  QCoreApplication::installTranslator(&m_translator);
    m_ready = m_installed;
}

ScopedTranslation::~ScopedTranslation()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

} // namespace KvTest
