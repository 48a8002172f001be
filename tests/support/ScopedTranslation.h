#pragma once

#include <QString>
#include <QTranslator>

namespace KvTest {

// The build's translation of the client for one language ("de", "zh_CN", ...) installed
// for the life of this object; an empty language installs nothing (the source texts).
class ScopedTranslation
{
public:
    explicit ScopedTranslation(const QString& language);
    ~ScopedTranslation();
    ScopedTranslation(const ScopedTranslation&) = delete;
    ScopedTranslation& operator=(const ScopedTranslation&) = delete;

    // False when the language's file could not be loaded or installed.
    bool isReady() const { return m_ready; }
    // Where the translations were looked for, for a failure's message.
    QString folder() const { return m_folder; }

private:
    QTranslator m_translator;
    QString m_folder;
    bool m_installed = false;
    bool m_ready = true;
};

} // namespace KvTest
