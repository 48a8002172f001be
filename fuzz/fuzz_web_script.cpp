// Text arguments of page scripts: WebScript::escapeSingleQuoted and WebScript::pageCall.
// The escaped text decodes, as a JavaScript single-quoted literal, to exactly the text
// given, and nothing in it can end the literal early.
#include "FuzzSupport.h"
#include "webbridge/WebScript.h"

#include <optional>

namespace {

bool isLineTerminator(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029;
}

int hexValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

// Reads a run of exactly count hex digits at i.
std::optional<uint32_t> hexRun(const QString& text, qsizetype i, int count)
{
    if (i + count > text.size())
        return std::nullopt;
    uint32_t value = 0;
    for (int k = 0; k < count; ++k) {
        const int digit = hexValue(text.at(i + k).unicode());
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + uint32_t(digit);
    }
    return value;
}

// The body of a single-quoted JavaScript string literal that starts at *pos (just after
// the opening quote), decoded; *pos ends just after the closing quote. Nothing when the
// literal is not closed, holds a raw line terminator, or holds an escape other than the
// ones the escaping writes (\\, \', \n, \r and \uXXXX): each of those means the same in
// every JavaScript engine, and anything else would be a finding.
std::optional<QString> decodeLiteral(const QString& text, qsizetype* pos)
{
    QString out;
    qsizetype i = *pos;
    while (i < text.size()) {
        const char16_t unit = text.at(i).unicode();
        if (unit == u'\'') {
            *pos = i + 1;
            return out;
        }
        if (isLineTerminator(unit))
            return std::nullopt;
        if (unit != u'\\') {
            out += QChar(unit);
            ++i;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        const char16_t escaped = text.at(i).unicode();
        ++i;
        switch (escaped) {
        case u'\\':
        case u'\'':
            out += QChar(escaped);
            break;
        case u'n':
            out += QChar(u'\n');
            break;
        case u'r':
            out += QChar(u'\r');
            break;
        case u'u': {
            const std::optional<uint32_t> value = hexRun(text, i, 4);
            if (!value)
                return std::nullopt;
            out += QChar(char16_t(*value));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void checkEscaped(const QString& text)
{
    const QString escaped = WebScript::escapeSingleQuoted(text);
    // Nothing may end the literal early: no raw quote or line terminator, no backslash
    // left without the unit it escapes.
    bool pendingBackslash = false;
    for (const QChar c : escaped) {
        const char16_t unit = c.unicode();
        FuzzSupport::check(!isLineTerminator(unit), "no raw line terminator in an escaped text");
        if (pendingBackslash) {
            pendingBackslash = false;
            continue;
        }
        FuzzSupport::check(unit != u'\'', "no unescaped quote in an escaped text");
        pendingBackslash = unit == u'\\';
    }
    FuzzSupport::check(!pendingBackslash, "no trailing lone backslash in an escaped text");

    const QString literal = escaped + QLatin1Char('\'');
    qsizetype pos = 0;
    const std::optional<QString> decoded = decodeLiteral(literal, &pos);
    FuzzSupport::check(decoded.has_value() && pos == literal.size(), "the escaped text is one whole literal");
    FuzzSupport::check(*decoded == text, "the literal decodes to the text given");
}

// The arguments of a call f('a', 'b'); nothing when the call is not of that form.
std::optional<QStringList> callArguments(const QString& call, const QString& function)
{
    if (!call.startsWith(function + QLatin1Char('(')) || !call.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringList arguments;
    qsizetype pos = function.size() + 1;
    const qsizetype end = call.size() - 1;
    while (pos < end) {
        if (!arguments.isEmpty()) {
            if (call.mid(pos, 2) != QLatin1String(", "))
                return std::nullopt;
            pos += 2;
        }
        if (pos >= end || call.at(pos) != QLatin1Char('\''))
            return std::nullopt;
        ++pos;
        const std::optional<QString> argument = decodeLiteral(call, &pos);
        if (!argument || pos > end)
            return std::nullopt;
        arguments << *argument;
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = FuzzSupport::utf16Of(data, size);
    checkEscaped(text);

    // The same units as the arguments of a call, split at every NUL.
    const QStringList arguments = text.split(QChar(u'\0'));
    const QString function = QStringLiteral("onHostData");
    const std::optional<QStringList> parsed =
        callArguments(WebScript::pageCall(function, arguments), function);
    FuzzSupport::check(parsed.has_value(), "a page call is a call of single-quoted literals");
    FuzzSupport::check(*parsed == arguments, "every argument reaches the page as given");
    return 0;
}
