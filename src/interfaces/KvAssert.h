#pragma once

#include <QLoggingCategory>

#include <cstring>

// A soft assertion for the invariants the code relies on (a widget that is built before
// it is used, a slot that is only connected to a button, a record that is never null).
// When the condition does not hold, a warning in the category "kv.assert" names the
// condition, the source file and the line, and then `action` runs (`return`,
// `return false`, `continue`, ...), so a release build goes on as before but the fault is
// no longer silent. The test main turns every warning of a "kv." category into a failure,
// so a broken invariant fails the test that reached it.
//
// Input from outside (a page's message, an SDK payload, a file) is not an invariant: it
// is checked with its own message, not with KV_ASSERT.
//
//     KV_ASSERT(m_pTitleBar, return);
//     KV_ASSERT(record, return false);
//
// Header only, so that every library (the platform ones too) uses the one macro.
namespace KvAssert {

inline const QLoggingCategory& category()
{
    static const QLoggingCategory assertCategory("kv.assert");
    return assertCategory;
}

// The file below the source root ("mainframe/TitleBarUI.cpp"), not the build machine's
// path.
inline const char* sourceFile(const char* file)
{
    const char* below = nullptr;
    for (const char* at = std::strstr(file, "src/"); at; at = std::strstr(at + 1, "src/"))
        below = at + 4;
    return below ? below : file;
}

inline void report(const char* condition, const char* file, int line)
{
    qCWarning(category).nospace().noquote()
        << "assertion failed: " << condition << " (" << sourceFile(file) << ':' << line << ')';
}

} // namespace KvAssert

// The trailing `do {} while (false)` takes the caller's semicolon; `action` sits in a plain
// block, so `continue` and `break` act on the caller's loop.
#define KV_ASSERT(cond, action)                                                                              \
    if (Q_LIKELY(static_cast<bool>(cond))) {                                                                 \
    } else {                                                                                                 \
        ::KvAssert::report(#cond, __FILE__, __LINE__);                                                       \
        action;                                                                                              \
    }                                                                                                        \
    do {                                                                                                     \
    } while (false)
