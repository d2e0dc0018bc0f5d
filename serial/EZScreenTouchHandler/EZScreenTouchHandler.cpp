/*
 * Exports the shared fixed-frame handler with EZScreen settings.
 */
#include "serial/EZScreenTouchHandler/EZScreenTouchHandler.h"

TP_EXPORT_TOUCH_HANDLER(EZScreenTouchHandler)
