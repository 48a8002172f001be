#pragma once

#include <QStringList>

// The passing notices in the corner of the screen, as a test sees them.
namespace CornerNotices {

// The texts of the labels of every visible notice (titles and texts).
QStringList shownTexts();
// Deletes every notice, so that none is left over for the next test.
void closeAll();

} // namespace CornerNotices
