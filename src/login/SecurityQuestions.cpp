#include "login/SecurityQuestions.h"

#include <QCoreApplication>

namespace {

// The macro only marks a text for translation. Its context must equal the one
// securityQuestionText() passes to translate(), or the lookup misses.
const char* const kQuestions[kSecurityQuestionCount] = {
    QT_TRANSLATE_NOOP("LoginDlg", "What is your favorite book?"),
    QT_TRANSLATE_NOOP("LoginDlg", "Who is your favorite star?"),
    QT_TRANSLATE_NOOP("LoginDlg", "What is your favorite sport?"),
    QT_TRANSLATE_NOOP("LoginDlg", "What is your favorite flower?"),
    QT_TRANSLATE_NOOP("LoginDlg", "Where is your favorite place to travel?"),
    QT_TRANSLATE_NOOP("LoginDlg", "What is your favorite game?"),
    QT_TRANSLATE_NOOP("LoginDlg", "What is your lucky number?"),
};

// The first index after `from` (wrapping after the last question) that `taken` is not.
int nextFreeIndex(int from, int taken)
{
    int index = from;
    // Steps before testing, so the result also differs from `from`: from 6 with 0 taken, it passes
    // 0 and returns 1.
    do {
        index = (index + 1) % kSecurityQuestionCount;
    } while (index == taken);
    return index;
}

} // namespace

QString securityQuestionText(int number)
{
    if (number < 1 || number > kSecurityQuestionCount)
        return QString();
    return QCoreApplication::translate("LoginDlg", kQuestions[number - 1]);
}

QStringList securityQuestionTexts()
{
    QStringList texts;
    for (int number = 1; number <= kSecurityQuestionCount; ++number)
        texts << securityQuestionText(number);
    return texts;
}

QuestionIndexes distinctQuestions(const QuestionIndexes& shown, int changedBox)
{
    QuestionIndexes result = shown;
    if (changedBox < 0 || changedBox > 2)
        return result;
    const int y = changedBox == 0 ? 1 : 0;
    const int z = changedBox == 2 ? 1 : 2;
    const int chosen = shown[changedBox];
    // With {2, 2, 3} and box 0 changed, Y leaves 2, skips Z's 3 and lands on 4, giving {2, 4, 3}.
    if (result[y] == chosen)
        result[y] = nextFreeIndex(result[y], result[z]);
    if (result[z] == chosen)
        result[z] = nextFreeIndex(result[z], result[y]);
    return result;
}
