/*
 * Judges a password by its length and by which of four character classes occur in it. The classes
 * feed both the mix rule and the class count, and the strength follows from length and count.
 * Nothing is kept between calls but the compiled patterns.
 */
#include "common/PasswordRules.h"

#include <QRegularExpression>

namespace {

constexpr int kMinLength = 8;
constexpr int kMaxLength = 16;

struct CharacterClasses
{
    bool lower = false;
    bool upper = false;
    bool digit = false;
    bool special = false;
};

CharacterClasses classesOf(const QString& password)
{
    static const QRegularExpression lower(QStringLiteral("[a-z]"));
    static const QRegularExpression upper(QStringLiteral("[A-Z]"));
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // Whatever is not an ASCII letter, digit or whitespace counts as special, so ä does; a space
    // belongs to no class.
    static const QRegularExpression special(QStringLiteral("[^a-zA-Z\\d\\s]"));
    CharacterClasses classes;
    classes.lower = password.contains(lower);
    classes.upper = password.contains(upper);
    classes.digit = password.contains(digit);
    classes.special = password.contains(special);
    return classes;
}

} // namespace

bool passwordLengthRule(const QString& password)
{
    // size counts UTF-16 units, so an emoji stored as a surrogate pair counts twice.
    return password.size() >= kMinLength && password.size() <= kMaxLength;
}

bool passwordMixRule(const QString& password)
{
    const CharacterClasses c = classesOf(password);
    return (c.lower || c.upper) && (c.digit || c.special);
}

bool passwordMeetsRules(const QString& password)
{
    return passwordLengthRule(password) && passwordMixRule(password);
}

int passwordClassCount(const QString& password)
{
    const CharacterClasses c = classesOf(password);
    return int(c.lower) + int(c.upper) + int(c.digit) + int(c.special);
}

int passwordStrength(const QString& password)
{
    if (password.isEmpty())
        return PasswordEmpty;
    if (!passwordLengthRule(password))
        return PasswordWeak;
    // Only lengths 8 to 16 get here: abcdefgh has one class and is weak, abcd1234 has two and is
    // medium, Abcd1234 has three and is strong. abcdEFGH is medium too, though it fails
    // passwordMixRule.
    const int count = passwordClassCount(password);
    if (count == 2)
        return PasswordMedium;
    if (count >= 3)
        return PasswordStrong;
    return PasswordWeak;
}

PasswordCheck checkPassword(const QString& password)
{
    PasswordCheck check;
    check.lengthRule = passwordLengthRule(password);
    check.mixRule = passwordMixRule(password);
    check.strength = passwordStrength(password);
    return check;
}

QString strengthBarColor(int strength)
{
    switch (strength) {
    case PasswordWeak:
        return QStringLiteral("#E3192B");
    case PasswordMedium:
        return QStringLiteral("#FF9D0A");
    case PasswordStrong:
        return QStringLiteral("#24BA4A");
    // PasswordEmpty and unknown values give a null string, not a colour.
    default:
        return QString();
    }
}
