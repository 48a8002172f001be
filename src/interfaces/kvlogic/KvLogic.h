#pragma once

#include "KvLogicGlobal.h"

class QLayout;
class QWidget;
class IPfClientSdk;

// Process-wide entry points of the logic library: the client SDK object and the helpers
// through which every fixed size and layout margin of the client's look is set, so that
// the look can be scaled in one place.
class KVLOGIC_EXPORT KvLogic
{
public:
    // The client SDK object. Never null once the library is loaded; defined beside the
    // SDK implementation. clientSdk() returns the same object and creates it on first use.
    static IPfClientSdk* m_ClientSdk;
    static IPfClientSdk* clientSdk();

    // Fixed size / height of a widget; a null widget is ignored.
    static void setMyFixedSize(QWidget* widget, int width, int height);
    static void setMyFixedHeight(QWidget* widget, int height);

    // Margins (left, top, right, bottom) and spacing of a layout; a null layout is ignored.
    static void setLayoutMarginsAndSpacing(QLayout* layout, int left, int top, int right, int bottom,
                                           int spacing);

    // A wait that is there by design (the login dialog's pause before it logs in by itself,
    // the main window's show delay): ms, or 0 when the environment variable
    // KV_ZERO_DESIGNED_WAITS is 1. Only the start-up benchmark sets it, so that it compares
    // the client's own work with a bare program; normal runs never do.
    static int designedWaitMs(int ms);
};
