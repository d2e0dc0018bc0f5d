/*
 * One source serves both SMART builds. The build macro chooses kModel, and every method passes it
 * to the shared smart steps, which hold the report layout, the reading, the pen mode and the
 * handling of PC requests. Construction, binding, reading and the watch on PC requests go through
 * Steps with this handler. Touch state and position are decoded from the model and packet alone.
 * passthru_handler ignores its buffer argument.
 */
#include "usb/ZorlanSmartHandler/ZorlanSmartHandler.h"

#include "usb/UsbCommon/UsbPluginExport.h"

namespace {
#if defined(ZORLAN_SMART_BUILD_A)
// A build that defines neither macro stops at #error, so kModel always names exactly one model.
const smart::Model& kModel = smart::kSmartBuildA;
#elif defined(ZORLAN_SMART_BUILD_B)
const smart::Model& kModel = smart::kSmartBuildB;
#else
#error "ZorlanSmartHandler is built as build A (ZORLAN_SMART_BUILD_A) or B (ZORLAN_SMART_BUILD_B)"
#endif
}  // namespace

ZorlanSmartHandler::ZorlanSmartHandler(const char* name) : ZorlanUSBTouchHandler(name), m_penMode(0)
{
    Steps::construct(*this);
}

ZorlanSmartHandler::~ZorlanSmartHandler() = default;

bool ZorlanSmartHandler::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, kModel, device);
}

void ZorlanSmartHandler::setPenMode() { Steps::setPenMode(*this, kModel); }

int ZorlanSmartHandler::readData() { return Steps::readData(*this, kModel); }

bool ZorlanSmartHandler::isTouchDown(const unsigned char* packet)
{
    return smart::touchDown(kModel, packet);
}

GfPoint ZorlanSmartHandler::extractPosition(const unsigned char* packet)
{
    return smart::position(kModel, packet);
}

int ZorlanSmartHandler::local_handler(LECB* request, int* /*fds*/, int port)
{
    return Steps::watch(*this, kModel, request, port);
}

int ZorlanSmartHandler::passthru_handler(LECB* request, int* fds, unsigned char* /*buffer*/)
{
    return Steps::passthru(*this, request, fds);
}

TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(ZorlanSmartHandler, smart::logCreation(kModel))
