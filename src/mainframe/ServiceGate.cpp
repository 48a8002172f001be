#include "mainframe/ServiceGate.h"

#include "KvLowerRightCornerMessageBox.h"
#include "SdkLinkState.h"

#include <QCoreApplication>
#include <QPointer>

namespace ServiceGate {

bool isLinkLost()
{
    const SdkLinkState* link = SdkLinkState::processWide();
    return link && link->isLost();
}

bool allows(QWidget* from)
{
    if (!isLinkLost())
        return true;
    showRefusal(from);
    return false;
}

QString refusalText()
{
    // The texts belong to the connection band, whose translations carry them.
    return QCoreApplication::translate("ConnectionBar",
                                       "Not available while the connection to the local service is lost.");
}

QString refusalTitle()
{
    return QCoreApplication::translate("ConnectionBar", "Connection");
}

void showRefusal(QWidget* from)
{
    // The notice deletes itself when it goes: until then no second one.
    static QPointer<KvLowerRightCornerMessageBox> shown;
    if (shown)
        return;
    shown = KvLowerRightCornerMessageBox::success(from ? from->window() : nullptr, refusalText(),
                                                  refusalTitle(), false);
}

} // namespace ServiceGate
