#pragma once

#include <QtCore/qglobal.h>

// Marks the classes that the library exports to the host program. Everything else in
// the library is hidden.
#if defined(KVMAINFRAME_LIBRARY)
#define KVMAINFRAME_EXPORT Q_DECL_EXPORT
#else
#define KVMAINFRAME_EXPORT Q_DECL_IMPORT
#endif
