#pragma once

#include <QString>

// The client's password rules and strength measure (first run and password reset).
//
// Character classes, each found anywhere in the text: lower case [a-z], upper case
// [A-Z], digit \d, special [^a-zA-Z\d\s] (anything that is no ASCII letter, digit or
// white space).

enum PasswordStrength
{
    PasswordEmpty = 0,
    PasswordWeak = 1,
    PasswordMedium = 2,
    PasswordStrong = 3,
};

struct PasswordCheck
{
    bool lengthRule = false; // "8 to 16 characters"
    bool mixRule = false;    // a letter and a digit or special character
    int strength = PasswordEmpty;
};

// 8 to 16 UTF-16 code units.
bool passwordLengthRule(const QString& password);
// A letter (either case) together with a digit or a special character: letters of both
// cases alone, or digits and special characters alone, do not satisfy it.
bool passwordMixRule(const QString& password);
// Both rules at once: what every account's password must meet (the client's dialogs and
// pages, and the service, which compiles this same file).
bool passwordMeetsRules(const QString& password);
// Number of character classes present, 0 to 4.
int passwordClassCount(const QString& password);
// 0 empty; 1 when the length rule fails; otherwise 2 for two classes, 3 for three or
// four, and 1 for one.
int passwordStrength(const QString& password);
// All three at once. An empty password fails both rules (the dialog then leaves the
// rule labels' colours as they are).
PasswordCheck checkPassword(const QString& password);

// Colour of the coloured bars for a strength (the first `strength` bars are coloured):
// "#E3192B" weak, "#FF9D0A" medium, "#24BA4A" strong; empty for 0.
QString strengthBarColor(int strength);
