/*
 * Exports ISTTouchHandler as this plug-in's handler through TP_EXPORT_TOUCH_HANDLER.
 */
#include "serial/ISTTouchHandler/ISTTouchHandler.h"

TP_EXPORT_TOUCH_HANDLER(ISTTouchHandler)
