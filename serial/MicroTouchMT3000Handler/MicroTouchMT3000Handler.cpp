/*
 * Plug-in entry for MicroTouchMT3000Handler: 8N1 on carrier, x second.
 */
#include "serial/MicroTouchMT3000Handler/MicroTouchMT3000Handler.h"

TP_EXPORT_TOUCH_HANDLER(MicroTouchMT3000Handler)
