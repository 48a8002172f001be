/*
 * Marks symbols as exported while KVLOGIC_LIBRARY is defined, otherwise as imported.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KVLOGIC_LIBRARY)
#define KVLOGIC_EXPORT Q_DECL_EXPORT
#else
#define KVLOGIC_EXPORT Q_DECL_IMPORT
#endif
