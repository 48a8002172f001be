#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The seven security questions (question number = position + 1), translated in the
// context "LoginDlg" at each call, so they follow the language in force.
inline constexpr int kSecurityQuestionCount = 7;

// The translated text of question number (1 to 7); empty for any other number.
QString securityQuestionText(int number);
// All seven, in order, translated.
QStringList securityQuestionTexts();

// Current indexes (0 to 6) of the three question boxes, box 1 first.
using QuestionIndexes = std::array<int, 3>;

// The three boxes never show one question twice. Given the indexes right after box
// changedBox (0, 1 or 2) took its new item, returns the indexes the boxes must show:
// of the other two, in box order Y then Z, Y moves (when it shows the changed box's
// item) to the next index after its own that Z does not show; then Z moves (when it
// shows that item) to the next index after its own that Y, as just moved, does not
// show. Indexes wrap from 6 to 0. The changed box keeps its item.
QuestionIndexes distinctQuestions(const QuestionIndexes& shown, int changedBox);
