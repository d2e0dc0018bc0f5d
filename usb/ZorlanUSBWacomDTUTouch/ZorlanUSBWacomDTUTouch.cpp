/*
 * Binds the DTU pen display to the shared Wacom handler steps. Every entry point forwards to Steps
 * with kModel, which carries the driver name, the init message and the DTU decoder. The handler
 * itself only turns a packet into a touch state and a position, reading both through wacom::dtu
 * and keeping no state between packets.
 */
#include "usb/ZorlanUSBWacomDTUTouch/ZorlanUSBWacomDTUTouch.h"

#include "usb/UsbCommon/UsbPluginExport.h"

namespace {

// The decoder here decides which reports count, not the strings; the Cintiq handler passes
// wacom::cintiq::decoded instead.
const wacom::Model kModel = {
    "Wacom DTU-2231 Touch Driver",
    "Wacom DTU Touch handler initialized",
    wacom::dtu::decoded,
};

}  // namespace

ZorlanUSBWacomDTUTouch::ZorlanUSBWacomDTUTouch(const char* name) : ZorlanUSBTouchHandler(name)
{
    Steps::construct(*this);
}

ZorlanUSBWacomDTUTouch::~ZorlanUSBWacomDTUTouch() = default;

bool ZorlanUSBWacomDTUTouch::InitTouchHandler(DeviceInfoPtr& device)
{
    return Steps::init(*this, device, kModel);
}

int ZorlanUSBWacomDTUTouch::readData() { return Steps::readData(*this, kModel); }

bool ZorlanUSBWacomDTUTouch::isTouchDown(const unsigned char* packet)
{
    return packet && wacom::dtu::touchDown(packet);
}

GfPoint ZorlanUSBWacomDTUTouch::extractPosition(const unsigned char* packet)
{
    // A null packet yields (0,0) instead of being read, and no last position is kept.
    if (!packet)
        return GfPoint(0, 0);
    return GfPoint(wacom::dtu::x(packet), wacom::dtu::y(packet));
}

int ZorlanUSBWacomDTUTouch::local_handler(LECB* request, int* /*fds*/, int port)
{
    return Steps::local(*this, request, port);
}

int ZorlanUSBWacomDTUTouch::passthru_handler(LECB* request, int* fds, unsigned char* /*data*/)
{
    return Steps::passthru(*this, request, fds);
}

void ZorlanUSBWacomDTUTouch::setPenMode()
{
    // Each pen-mode setter sends its own mode constant and records it in its own flag, so the
    // three requests are tracked apart.
    Steps::setPenMode(*this, kModel, wacom::kPenMode, m_penModeSet);
}

void ZorlanUSBWacomDTUTouch::setPenMode1()
{
    Steps::setPenMode(*this, kModel, wacom::kPenMode1, m_penMode1Set);
}

void ZorlanUSBWacomDTUTouch::setPenMode2()
{
    Steps::setPenMode(*this, kModel, wacom::kPenMode2, m_penMode2Set);
}

// The DTU's factory line names the Cintiq as well: one source serves both.
TP_EXPORT_USB_TOUCH_HANDLER(ZorlanUSBWacomDTUTouch,
                            "Creating USB touch handler for Wacom Cintiq touch panel")
