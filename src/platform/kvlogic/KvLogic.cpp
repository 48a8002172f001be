/*
 * Small helpers for widget sizes and layouts, plus a switch that removes deliberate waits.
 */
#include "KvLogic.h"

#include "KvAssert.h"

#include <QLayout>
#include <QWidget>
#include <QtGlobal>

// KvLogic::m_ClientSdk and KvLogic::clientSdk() live with the SDK implementation.

void KvLogic::setMyFixedSize(QWidget* widget, int width, int height)
{
    if (widget)
        widget->setFixedSize(width, height);
}

void KvLogic::setMyFixedHeight(QWidget* widget, int height)
{
    if (widget)
        widget->setFixedHeight(height);
}

void KvLogic::setLayoutMarginsAndSpacing(QLayout* layout, int left, int top, int right, int bottom,
                                         int spacing)
{
    KV_ASSERT(layout, return);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
}

int KvLogic::designedWaitMs(int ms)
{
    // Read once, on the first call, so later changes of the variable have no effect. With the
    // value 1, designedWaitMs(300) gives 0; unset or with another number it gives 300.
    static const bool zeroed = qEnvironmentVariableIntValue("KV_ZERO_DESIGNED_WAITS") == 1;
    return zeroed ? 0 : ms;
}
