/*
 * Hands the SyncMaster173vHandler class to the TP_EXPORT_TOUCH_HANDLER macro, its only code.
 */
#include "serial/SyncMaster173vHandler/SyncMaster173vHandler.h"

TP_EXPORT_TOUCH_HANDLER(SyncMaster173vHandler)
