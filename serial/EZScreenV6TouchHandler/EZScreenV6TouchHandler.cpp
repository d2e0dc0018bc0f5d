/*
 * Exports the shared fixed-frame handler with EZScreen V6 settings.
 */
#include "serial/EZScreenV6TouchHandler/EZScreenV6TouchHandler.h"

TP_EXPORT_TOUCH_HANDLER(EZScreenV6TouchHandler)
