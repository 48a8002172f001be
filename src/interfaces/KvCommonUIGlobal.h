/*
 * Exports the library's symbols while KVCOMMONUI_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KVCOMMONUI_LIBRARY)
#define KVCOMMONUI_EXPORT Q_DECL_EXPORT
#else
#define KVCOMMONUI_EXPORT Q_DECL_IMPORT
#endif
