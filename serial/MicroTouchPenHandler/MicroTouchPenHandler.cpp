/*
 * Exports MicroTouchPenHandler through TP_EXPORT_TOUCH_HANDLER; the class itself lives wholly in
 * its header.
 */
#include "serial/MicroTouchPenHandler/MicroTouchPenHandler.h"

TP_EXPORT_TOUCH_HANDLER(MicroTouchPenHandler)
