#pragma once

class QDialog;

// The screen lock that is up, if any. The lock dialog (mainframe) tells when it comes and
// goes; the windows that must neither cover it nor take input under it (the alarm prompt
// of the dialogs folder) ask here, so that they need not know the lock dialog itself.
// GUI thread only.
namespace ScreenLock {

// The lock dialog that is up, or null.
QDialog* current();
// Called by the lock dialog when it comes up (the dialog) and when it goes (null); a
// lock that is deleted is gone without telling.
void setCurrent(QDialog* lock);

} // namespace ScreenLock
