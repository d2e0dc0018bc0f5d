/*
 * Exports the shared Elo handler with x and y fields swapped.
 */
#include "serial/Elo19TouchHandler/Elo19TouchHandler.h"

TP_EXPORT_TOUCH_HANDLER(Elo19TouchHandler)
