/*
 * With KVPLAYPAGE_LIBRARY defined symbols are exported; without it they are imported.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KVPLAYPAGE_LIBRARY)
#define KVPLAYPAGE_EXPORT Q_DECL_EXPORT
#else
#define KVPLAYPAGE_EXPORT Q_DECL_IMPORT
#endif
