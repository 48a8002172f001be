#pragma once

#include <QString>

class QWidget;

// The one rule for actions that need the local service (change of password, cloud panel,
// switch of user, the file windows, the alarm panel): each asks allows() first. While the
// link to the service is lost (the process-wide SDK's link was up and is down, see
// SdkLinkState) the action is refused at once with a corner notice instead of waiting for
// a service that does not answer. The clicks on a dimmed area (LinkShade) get the same
// notice.
namespace ServiceGate {

// True while the process-wide link to the local service is lost.
bool isLinkLost();

// True when the action may go ahead. While the link is lost: false, and the notice.
bool allows(QWidget* from);

// The notice "Not available while the connection to the local service is lost." (title
// "Connection") in the corner of from's window; while one is shown no second one comes,
// however often the user tries.
void showRefusal(QWidget* from);

QString refusalText();
QString refusalTitle();

} // namespace ServiceGate
