// A 3M/MicroTouch ExII controller at firmware 4.1 (ExIIController.h): a short drag with a
// report of another id in it, and a PC's ExII driver asking its vendor requests.
#include "usb/ZorlanUSBNECTouch/ExIIController.h"

TP_REGISTER_USB_EMULATOR(ZorlanUSBNECTouch, exii::Controller);
