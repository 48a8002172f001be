/*
 * Builds the script text of a page call: each argument is escaped, then quoted, so that none can
 * end its literal early. The function name goes in as it stands, so it must be a plain name from
 * the code and not page data.
 */
#include "webbridge/WebScript.h"

namespace WebScript {

namespace {

QString unicodeEscape(char16_t unit)
{
    return QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
}

// A pair such as D83D DE00 passes as it is; D83D at the end of the text, or DE00 at its start, is
// lone.
bool isLoneSurrogate(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

} // namespace

QString escapeSingleQuoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8 + 4);
    // A single pass over the input, so that a backslash added for a quote is not doubled again.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        switch (unit) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\'':
            out += QLatin1String("\\'");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case 0x2028:
        case 0x2029:
            out += unicodeEscape(unit);
            break;
        default:
            // Other control characters and lone surrogates would not survive the trip
            // into the page unchanged.
            if (unit < 0x20 || unit == 0x7f || isLoneSurrogate(text, i))
                out += unicodeEscape(unit);
            else
                out += QChar(unit);
        }
    }
    return out;
}

QString pageCall(const QString& function, const QStringList& arguments)
{
    QStringList literals;
    literals.reserve(arguments.size());
    // The arguments "a" and "it's" for a function f give f('a', 'it\'s'); an empty list gives f().
    for (const QString& argument : arguments)
        literals << QLatin1Char('\'') + escapeSingleQuoted(argument) + QLatin1Char('\'');
    return function + QLatin1Char('(') + literals.join(QLatin1String(", ")) + QLatin1Char(')');
}

QString removeLineFeeds(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('\n'));
    return out;
}

} // namespace WebScript
