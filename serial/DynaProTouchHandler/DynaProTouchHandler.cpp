/*
 * Exports the shared fixed-frame handler with DynaPro settings.
 */
#include "serial/DynaProTouchHandler/DynaProTouchHandler.h"

TP_EXPORT_TOUCH_HANDLER(DynaProTouchHandler)
