/*
 * Instantiates the plug-in export macro for EloTouchHandler; all of its behaviour comes from
 * elo::Handler.
 */
#include "serial/EloTouchHandler/EloTouchHandler.h"

TP_EXPORT_TOUCH_HANDLER(EloTouchHandler)
