#pragma once

#include <QString>
#include <QStringList>

// Scripts that the containers run in their pages: calls of the pages' global functions
// with text arguments.
namespace WebScript {

// The text made safe for a single-quoted JavaScript string literal (without the quotes):
// backslashes doubled, single quotes escaped, line breaks (CR, LF, U+2028, U+2029) and the
// other control characters and lone surrogates written as escape sequences, so that the
// page receives exactly the text given.
QString escapeSingleQuoted(const QString& text);

// function('arg1', 'arg2', ...): every argument a single-quoted literal, separated by a
// comma and one blank.
QString pageCall(const QString& function, const QStringList& arguments);

// The text without line feeds.
QString removeLineFeeds(const QString& text);

} // namespace WebScript
