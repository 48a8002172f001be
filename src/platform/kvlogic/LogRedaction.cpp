#include "LogRedaction.h"

#include <QRegularExpression>

namespace {

// Names of members whose values never reach a log.
const QString kSecretNames = QStringLiteral("password|psw|pwd|token|usertoken|answer|newpassword");

// "name": "value" (or a number, true, false, null) in plain JSON; the string may hold
// escaped quotes.
QString redactJson(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^\\s,}\\]]+)").arg(kSecretNames),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(re, QStringLiteral("\\1\"***\""));
}

// The same inside a JSON string: \"name\": \"value\".
QString redactEscapedJson(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("(\\\\\"(?:%1)\\\\\"\\s*:\\s*)(\\\\\"(?:(?!\\\\\").)*\\\\\"|[^\\s,}\\]\\\\]+)")
            .arg(kSecretNames),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(re, QStringLiteral("\\1\\\"***\\\""));
}

// name=value in query strings, cookies and command lines.
QString redactKeyValue(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("\\b(%1)(\\s*=\\s*)(\"[^\"]*\"|'[^']*'|[^\\s&;,\"']+)").arg(kSecretNames),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(re, QStringLiteral("\\1\\2***"));
}

// Authorization: Bearer <token>.
QString redactBearer(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\b(Bearer\\s+)([^\\s\"',;]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(re, QStringLiteral("\\1***"));
}

} // namespace

QString redactSecrets(const QString& jsonOrText)
{
    return redactBearer(redactKeyValue(redactEscapedJson(redactJson(jsonOrText))));
}
