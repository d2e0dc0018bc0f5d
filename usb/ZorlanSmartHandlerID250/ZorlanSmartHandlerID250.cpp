/*
 * Ties the SMART ID250 model to the shared smart steps. Every method, from binding and reading to
 * pen mode and PC requests, passes kModel to them, so the ID250's report layout lives in the model
 * and not here. isTouchDown and extractPosition decode straight from the model and packet.
 * passthru_handler ignores its buffer argument and hands only the request and descriptors on.
 */
#include "usb/ZorlanSmartHandlerID250/ZorlanSmartHandlerID250.h"

#include "usb/UsbCommon/UsbPluginExport.h"

namespace {
const smart::Model& kModel = smart::kSmartID250;
}  // namespace

ZorlanSmartHandlerID250::ZorlanSmartHandlerID250(const char* name)
    : ZorlanUSBTouchHandler(name), m_penMode(0)
{
    Steps::construct(*this);
}

ZorlanSmartHandlerID250::~ZorlanSmartHandlerID250() = default;

bool ZorlanSmartHandlerID250::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::bind(*this, kModel, device);
}

void ZorlanSmartHandlerID250::setPenMode() { Steps::setPenMode(*this, kModel); }

int ZorlanSmartHandlerID250::readData() { return Steps::readData(*this, kModel); }

bool ZorlanSmartHandlerID250::isTouchDown(const unsigned char* packet)
{
    return smart::touchDown(kModel, packet);
}

GfPoint ZorlanSmartHandlerID250::extractPosition(const unsigned char* packet)
{
    return smart::position(kModel, packet);
}

int ZorlanSmartHandlerID250::local_handler(LECB* request, int* /*fds*/, int port)
{
    return Steps::watch(*this, kModel, request, port);
}

int ZorlanSmartHandlerID250::passthru_handler(LECB* request, int* fds, unsigned char* /*buffer*/)
{
    return Steps::passthru(*this, request, fds);
}

TP_EXPORT_USB_TOUCH_HANDLER_LOGGED(ZorlanSmartHandlerID250, smart::logCreation(kModel))
