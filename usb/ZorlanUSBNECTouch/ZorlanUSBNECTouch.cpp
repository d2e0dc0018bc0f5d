/*
 * Implements the ExII handler. The constructor reads the identification, then the status block
 * sized by the firmware byte in it, then the request-2 block, each through controlRead into a
 * block first filled with 0xFF, so bytes the controller never sent stay 0xFF. InitTouchHandler
 * binds the device, sizes reports and marks every port ready. readData forwards each report to the
 * PC unless thin pass-through is set, and decodes touch reports through isTouchDown and
 * extractPosition, which share m_touchLatch. local_handler answers the PC's vendor requests from
 * the stored blocks without touching the controller; passthru_handler sends other requests to the
 * controller and returns its reply, bounded.
 */
#include "usb/ZorlanUSBNECTouch/ZorlanUSBNECTouch.h"

#include <errno.h>
#include <string.h>
#include <sys/ioctl.h>

#include "usb/UsbCommon/UsbHandlerSteps.h"
#include "usb/UsbCommon/UsbPluginExport.h"
#include "util/Logger.h"

namespace {

constexpr const char* kTag = "ExII Touch Driver";

Logger* logger() { return Logger::Instance(); }

}  // namespace

ZorlanUSBNECTouch::ZorlanUSBNECTouch(const char* name)
    : ZorlanUSBTouchHandler(name), m_touchLatch(false)
{
    usb::constructorDefaults(m_calibrationFlag, m_stateFlags, m_stateCounters, m_readLen);
    // Thin pass-through starts on, so readData forwards no report to the PC until it is cleared.
    usb::storeFlag(m_thinPassthru, true);
    // Each block starts as 0xFF; a read that fails or comes back short leaves 0xFF in the bytes it
    // did not bring, and those are what the PC is answered.
    memset(m_statusData, 0xFF, sizeof m_statusData);
    memset(m_idData, 0xFF, sizeof m_idData);
    memset(m_req2Data, 0xFF, sizeof m_req2Data);
    // Everything the PC is answered from is read here, before the handler is bound and the
    // pass-through threads can ask for it; afterwards the blocks are only read. The status
    // request is sized by the firmware, so it follows the identification.
    getIdData();
    // Must follow getIdData: statusBytes(firmware()) reads byte 3 of m_idData. If the
    // identification read failed, that byte is still 0xFF (255, not below 3), so the 20-byte
    // status is asked for.
    getStatusData();
    geReq2InitData();
}

ZorlanUSBNECTouch::~ZorlanUSBNECTouch() = default;

// On success the driver's count stands. On failure it is replaced by the negated errno, or by -EIO
// if errno is 0, so exii::received always keeps 0 bytes from a failed transfer. Example: an
// unplugged device gives ENODEV, count = -ENODEV.
void ZorlanUSBNECTouch::controlRead(USBControlBlock& block)
{
    if (ioctl(m_fd, USB_CONTROL_TRANSFER_IOCTL, &block) < 0) {
        const int error = errno;
        logger()->DiagnosticString(oidInput, 3, "IOCTL Failed, errno = %d", error);
        // Whatever the driver left in the count is not a transfer.
        block.count = error > 0 ? -error : -EIO;
    }
}

namespace {

// Builds a zeroed device-to-host vendor read with wValue 0. The zeroing also clears count and data
// before the transfer.
USBControlBlock vendorRead(uint8_t request, uint16_t index, uint16_t length)
{
    USBControlBlock block;
    memset(&block, 0, sizeof block);
    block.bmRequestType = exii::kVendorIn;
    block.bRequest = request;
    block.wValue = 0;
    block.wIndex = index;
    block.wLength = length;
    return block;
}

}  // namespace

// The 16-byte short identification is always read first; its firmware byte decides whether the
// 24-byte one is read too. Example: firmware 2 gives 16 bytes and a return, bytes 16..23 stay
// 0xFF.
void ZorlanUSBNECTouch::getIdData()
{
    memset(m_idData, 0xFF, sizeof m_idData);
    USBControlBlock block = vendorRead(exii::kId, 0, exii::kShortIdBytes);
    controlRead(block);
    // A size mismatch is only logged; whatever came is still kept below.
    if (block.count != static_cast<int32_t>(exii::kShortIdBytes))
        logger()->DebugString("[%s] Short ID request size mismatch: expected(%d), actual(%d)", kTag,
                              static_cast<int>(exii::kShortIdBytes), block.count);
    // Example: a reply of 5 bytes copies 5; -EPIPE copies none; a claim of 17 against wLength 16
    // copies 16.
    size_t n = exii::received(block.count, block.wLength, sizeof m_idData);
    memcpy(m_idData, block.data, n);
    logger()->DebugString("[%s]ID information saved... %d bytes", kTag, static_cast<int>(n));

    // The firmware is byte 3 of what was just copied, or 0xFF if nothing came, which takes the
    // long path.
    if (firmware() < exii::kLongIdFirmware) {
        logger()->DebugString("[%s] Touch panel firmware is %d.x - using only short data", kTag,
                              firmware());
        return;  // the last eight bytes stay 0xFF
    }
    block.wLength = exii::kIdBytes;
    // Cleared so the short reply's count cannot stand as this transfer's count.
    block.count = 0;
    controlRead(block);
    if (block.count != static_cast<int32_t>(exii::kIdBytes))
        logger()->DebugString("[%s] ExII ID request size mismatch: expected(%d), actual(%d)", kTag,
                              static_cast<int>(exii::kIdBytes), block.count);
    // Only what the long reply brought replaces the short one: the rest of the block is what
    // the first reply, or nothing, left there.
    n = exii::received(block.count, block.wLength, sizeof m_idData);
    // Example: a long reply of 10 bytes replaces bytes 0..9, bytes 10..15 keep the short reply and
    // 16..23 stay 0xFF.
    memcpy(m_idData, block.data, n);
    logger()->DebugString("ExII ID information saved... %d bytes", static_cast<int>(n));
}

void ZorlanUSBNECTouch::getStatusData()
{
    memset(m_statusData, 0xFF, sizeof m_statusData);
    // 8 bytes are asked below firmware 3, 20 from 3 on.
    USBControlBlock block = vendorRead(exii::kStatus, 0, exii::statusBytes(firmware()));
    controlRead(block);
    if (block.count != block.wLength)
        logger()->DebugString(
            "[%s] Status request size mismatch: expected(%d), actual(%d): %s, fw(%d.x)", kTag,
            block.wLength, block.count, strerror(-block.count), firmware());
    // A failed or short read leaves the rest of the 20-byte block 0xFF.
    memcpy(m_statusData, block.data,
           exii::received(block.count, block.wLength, sizeof m_statusData));
}

void ZorlanUSBNECTouch::geReq2InitData()
{
    memset(m_req2Data, 0xFF, sizeof m_req2Data);
    // Request 2 goes with wIndex 0x0500 and 7 bytes. A failure is not logged here beyond
    // controlRead's line; the block then stays 0xFF.
    USBControlBlock block = vendorRead(exii::kReq2, exii::kReq2Index, exii::kReq2Bytes);
    controlRead(block);
    memcpy(m_req2Data, block.data, exii::received(block.count, block.wLength, sizeof m_req2Data));
}

// Returns false, leaving the report size and ready flags untouched, when usb::bind fails.
bool ZorlanUSBNECTouch::InitTouchHandler(DeviceInfoPtr& device)
{
    logger()->DiagnosticString(oidInput, 0, "3M/Ex II Touch handler initialized....");
    if (!usb::bind(device, m_device, m_device_id, m_device_ep, kTag))
        return false;
    m_reportSize = m_device->touch_report_size();
    // A controller with a vendor-class interface has no report descriptor to size its reports
    // by: they are the touch endpoint's packets. Reading 0 bytes at a time would never read one.
    if (m_reportSize == 0 && m_device->getDevicePort()->touch_size > 0)
        m_reportSize = static_cast<uint32_t>(m_device->getDevicePort()->touch_size);
    // Every entry of m_deviceReady is set, so every pass-through port reports ready.
    for (bool& ready : m_deviceReady)
        usb::storeFlag(ready, true);
    return true;
}

// Loops until a read fails with m_readLen of -1, then returns 0. Each report is forwarded first,
// then decoded if it is a touch report.
int ZorlanUSBNECTouch::readData()
{
    for (;;) {
        // Before binding (or without a size at all) a read takes what the packet holds.
        const uint32_t size = m_reportSize ? m_reportSize : static_cast<uint32_t>(packetCapacity());
        switch (usb::readReport(m_fd, m_packet, size, packetCapacity(), m_readLen)) {
        case usb::Read::Retry:
            continue;
        case usb::Read::Failed:
            // An empty read is not an error of the device: read again.
            if (m_readLen != -1)
                continue;
            usb::logReadFailure(kTag, m_readLen);
            return 0;
        case usb::Read::Report:
            break;
        }
        // Every report read is forwarded when thin pass-through is off, whatever its id or length,
        // including ones too short to decode.
        if (!usb::loadFlag(m_thinPassthru))
            usb::forward(*this, m_lastReport, m_packet, m_readLen, m_device_id, m_device_ep);
        // Example: a 3-byte report starting with id 1 is forwarded but not decoded, since 3 is
        // under the 6 decoded bytes.
        if (exii::isTouchReport(m_packet, m_readLen))
            processData();
    }
}

// Status 3 sets the latch, status 2 flips it, any other status clears it; the result is the latch.
// Example: statuses 3, 2, 2 give true, false, true; 0 then 2 give false, true.
bool ZorlanUSBNECTouch::isTouchDown(const unsigned char* packet)
{
    if (!packet)
        return false;
    switch (exii::status(packet)) {
    case exii::kStatusTouching:
        m_touchLatch = true;
        return true;
    case exii::kStatusToggles:
        m_touchLatch = !m_touchLatch;
        return m_touchLatch;
    default:
        m_touchLatch = false;
        return false;
    }
}

// Both coordinates are little-endian 16-bit. Example: bytes 34 12 78 56 give (0x1234, 0x5678); a
// report of another id gives the origin.
GfPoint ZorlanUSBNECTouch::extractPosition(const unsigned char* packet)
{
    if (!packet || exii::reportId(packet) != exii::kTouchReportId)
        return GfPoint(0, 0);
    return GfPoint(exii::x(packet), exii::y(packet));
}

// Nothing is copied for length 0, so the reset answers with a null block. Callers keep length
// within the block and the request block.
int ZorlanUSBNECTouch::acknowledge(LECB* request, const int* fds, const unsigned char* block,
                                   size_t length)
{
    if (length)
        memcpy(request->data, block, length);
    usb::answer(request, fds, LECB_STATUS_ACK, static_cast<uint32_t>(length));
    return 1;
}

int ZorlanUSBNECTouch::stall(LECB* request, const int* fds)
{
    usb::answer(request, fds, LECB_STATUS_STALL, 0);
    return 1;
}

// Returns 0, writing nothing to the PC, for requests left to the host, and 1 once an answer or a
// stall is written. The controller is never asked here.
int ZorlanUSBNECTouch::local_handler(LECB* request, int* fds, int /*port*/)
{
    if (!request)
        return 0;
    const uint8_t type = request->bmRequestType, req = request->bRequest;
    const uint16_t value = request->wValue, index = request->wIndex, length = request->wLength;
    // bmRequestType 0 is logged and left to the host with a 0 return, like any other non-vendor
    // request.
    if (type == 0) {
        logger()->DiagnosticString(oidInput, 0,
                                   "[%s] Stalling class msg, req(%x), type(%x), value(%x), "
                                   "index(%x)",
                                   kTag, req, type, value, index);
        return 0;
    }
    // Only bit 6 is checked: direction and recipient are not, so 0x40, 0xC1 and 0xE0 are handled
    // like 0xC0.
    if (!(type & exii::kVendorBit)) {
        logger()->DiagnosticString(oidInput, 0,
                                   "[%s] Not a vendor msg, req(%x), type(%x), value(%x), index(%x)",
                                   kTag, req, type, value, index);
        return 0;
    }

    switch (req) {
    case exii::kReq2:
        // Only wValue 0 is answered; wIndex is not looked at. Example: wValue 1 is stalled.
        if (value == 0) {
            logger()->DiagnosticString(oidInput, 0, "[%s] Ack'ing request %x, type %x, len %x",
                                       kTag, req, type, length);
            return acknowledge(request, fds, m_req2Data, exii::answered(length, sizeof m_req2Data));
        }
        logger()->DiagnosticString(oidInput, 0, "[%s] Stalling request %x, type %x, len %x", kTag,
                                   req, type, length);
        return stall(request, fds);
    case exii::kReq4:
    case exii::kReq8:
        logger()->DiagnosticString(oidInput, 0, "[%s] Stalling request %d, type %x, len %x", kTag,
                                   req, type, length);
        return stall(request, fds);
    case exii::kStatus:
        // Eight bytes are answered at any firmware; 20 only from firmware 3 on; any other length,
        // such as 16, is stalled.
        if (length == exii::kOldStatusBytes) {
            logger()->DiagnosticString(oidInput, 0, "[%s] Status request w/ len(%x)", kTag, length);
            return acknowledge(request, fds, m_statusData, exii::kOldStatusBytes);
        }
        if (length == exii::kStatusBytes && firmware() >= exii::kLongIdFirmware)
            return acknowledge(request, fds, m_statusData, exii::kStatusBytes);
        logger()->DiagnosticString(
            oidInput, 0, "[%s] Stalling status request of incorrect size(%d) or old fw(%d)", kTag,
            length, firmware());
        return stall(request, fds);
    case exii::kReset:
        // Acknowledged only: the controller itself is not reset.
        logger()->DiagnosticString(oidInput, 0, "[%s] Responding to reset request", kTag);
        return acknowledge(request, fds, nullptr, 0);
    case exii::kId: {
        // Example: wLength 65535 gives 24 bytes; at firmware 2 the last 8 of them are 0xFF.
        const size_t n = exii::answered(length, sizeof m_idData);
        logger()->DiagnosticString(oidInput, 0, "[%s] Responding to ID request w/ %d bytes, %x",
                                   kTag, static_cast<int>(n), m_idData[0]);
        return acknowledge(request, fds, m_idData, n);
    }
    case exii::kId12:
        logger()->DiagnosticString(oidInput, 0, "[%s] Responding to request 0x%x", kTag, req);
        // Request 12 is answered from the same identification block, bounded the same way.
        return acknowledge(request, fds, m_idData, exii::answered(length, sizeof m_idData));
    default:
        logger()->DiagnosticString(oidInput, 2,
                                   "[%s] Stalling unknown vendor request : 0x%x, type %x, len %x, "
                                   "value %x, index %x",
                                   kTag, req, type, length, value, index);
        DebugUsbPkt(request);
        return stall(request, fds);
    }
}

// Sends the request to the controller with `data` as its buffer. With no device, or a negative
// result, returns -1 and answers nothing to the PC.
int ZorlanUSBNECTouch::passthru_handler(LECB* request, int* fds, unsigned char* data)
{
    logger()->DebugString("[%s] passthru handler -- returning to pdevice to handle", kTag);
    if (!request)
        return 0;
    const DeviceInfoPtr device = m_device;  // a reference of our own for the transfer
    const int result = device ? device->Send_Setup(request, data) : -1;
    if (result < 0) {
        logger()->DebugString("Unable to send request to real touch device(%d)",
                              device ? device->getDeviceId() : m_device_id);
        return -1;
    }
    // The PC gets what the controller returned, no more: never more than it asked for, nor
    // than the block carries, nor bytes the controller did not send.
    size_t n = 0;
    // Only an IN request with a buffer returns data. Example: GET_REPORT with wLength 8 to which
    // the controller returns 3 bytes gives n = 3; an OUT request gives 0.
    if ((request->bmRequestType & LECB_DIR_IN) && data)
        n = exii::received(result, request->wLength, LECB_DATA_SIZE);
    // memmove also works when data overlaps the request block's own area.
    if (n)
        memmove(request->data, data, n);
    request->replyLength = static_cast<uint32_t>(n);
    request->requestStatus = LECB_STATUS_ACK;
    logger()->DebugString("[%s] Posting event ", kTag);
    DebugUsbPkt(request);
    usb::answer(request, fds, LECB_STATUS_ACK, static_cast<uint32_t>(n));
    return 1;
}

TP_EXPORT_USB_TOUCH_HANDLER(ZorlanUSBNECTouch, "Creating USB touch handler for 3M/ExII touch panel")
