/*
 * Plug-in entry for MicroTouchHandler: full dialogue, always 8N1, x first.
 */
#include "serial/MicroTouchHandler/MicroTouchHandler.h"

TP_EXPORT_TOUCH_HANDLER(MicroTouchHandler)
