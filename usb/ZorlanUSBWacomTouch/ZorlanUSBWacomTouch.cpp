/*
 * Binds the Cintiq touch panel to the shared Wacom steps with its own model: driver name, init
 * message and the Cintiq decoder. Every entry point forwards to Steps; only the touch state and
 * the position are decided here. Position is stateful: m_lastPosition holds the last coordinates a
 * packet carried, starting at (0,0), and packets without coordinates repeat it.
 */
#include "usb/ZorlanUSBWacomTouch/ZorlanUSBWacomTouch.h"

#include "usb/UsbCommon/UsbPluginExport.h"

namespace {

const wacom::Model kModel = {
    "Wacom Touch Driver",
    "Wacom Cintiq Touch handler initialized",
    wacom::cintiq::decoded,
};

}  // namespace

ZorlanUSBWacomTouch::ZorlanUSBWacomTouch(const char* name)
    : ZorlanUSBTouchHandler(name), m_lastPosition(0, 0)
{
    Steps::construct(*this);
}

ZorlanUSBWacomTouch::~ZorlanUSBWacomTouch() = default;

bool ZorlanUSBWacomTouch::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::init(*this, device, kModel);
}

int ZorlanUSBWacomTouch::readData() { return Steps::readData(*this, kModel); }

bool ZorlanUSBWacomTouch::isTouchDown(const unsigned char* packet)
{
    return packet && wacom::cintiq::touchDown(packet);
}

GfPoint ZorlanUSBWacomTouch::extractPosition(const unsigned char* packet)
{
    // A null packet, or one that carries no position, leaves m_lastPosition unchanged and returns
    // the earlier point.
    if (packet && wacom::cintiq::carriesPosition(packet))
        m_lastPosition = GfPoint(wacom::cintiq::x(packet), wacom::cintiq::y(packet));
    return m_lastPosition;
}

int ZorlanUSBWacomTouch::local_handler(LECB* request, int* /*fds*/, int port)
{
    return Steps::local(*this, request, port);
}

int ZorlanUSBWacomTouch::passthru_handler(LECB* request, int* fds, unsigned char* /*data*/)
{
    return Steps::passthru(*this, request, fds);
}

void ZorlanUSBWacomTouch::setPenMode()
{
    Steps::setPenMode(*this, kModel, wacom::kPenMode, m_penModeSet);
}

void ZorlanUSBWacomTouch::setPenMode1()
{
    Steps::setPenMode(*this, kModel, wacom::kPenMode1, m_penMode1Set);
}

void ZorlanUSBWacomTouch::setPenMode2()
{
    Steps::setPenMode(*this, kModel, wacom::kPenMode2, m_penMode2Set);
}

// Exported under the same creation message as the DTU handler.
TP_EXPORT_USB_TOUCH_HANDLER(ZorlanUSBWacomTouch,
                            "Creating USB touch handler for Wacom Cintiq touch panel")
