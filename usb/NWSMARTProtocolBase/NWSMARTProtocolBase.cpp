/*
 * Shared reading and decoding for the NextWindow/SMART protocol handlers. InitTouchHandler binds
 * the device, records the report size, logs the touch endpoint's descriptor and ends with the
 * subclass's touch-mode switch, which is built through sendTouchMode. readData then loops on
 * reads, forwarding raw reports while m_forwardToPc is set and decoding the long enough ones.
 * isTouchDown re-reads the forwarding wish only when the touch state flips.
 */
#include "usb/NWSMARTProtocolBase/NWSMARTProtocolBase.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "usb/NWSMARTProtocolBase/NWSMARTProtocol.h"
#include "usb/NWSMARTProtocolBase/PeLog.h"
#include "usb/UsbCommon/UsbHandlerSteps.h"

namespace {
constexpr const char* kPeUnit = "NWSMARTProtocolBase";
}

NWSMARTProtocolBase::NWSMARTProtocolBase(const char* name) : ZorlanUSBTouchHandler(name)
{
    PE_LOG("Built on %s at %s", __DATE__, __TIME__);
    useDefaultLayout();
    m_calibrationFlag = 1;
    // Starts lifted and not forwarding, so the first touching report is a transition and the first
    // report read is never forwarded.
    m_touchState = false;
    m_forwardToPc = false;
}

NWSMARTProtocolBase::~NWSMARTProtocolBase() = default;

void NWSMARTProtocolBase::useDefaultLayout()
{
    m_touchByte = nwsmart::kTouchByte;
    m_touchMask = nwsmart::kTouchMask;
    m_xHighByte = nwsmart::kXHighByte;
    m_xLowByte = nwsmart::kXLowByte;
    m_yHighByte = nwsmart::kYHighByte;
    m_yLowByte = nwsmart::kYLowByte;
}

// With the default layout the largest position is 6 (Y high), so a report needs 1 + 6 = 7 bytes.
int32_t NWSMARTProtocolBase::decodedBytes() const
{
    return 1 + std::max({m_touchByte, m_xHighByte, m_xLowByte, m_yHighByte, m_yLowByte});
}

bool NWSMARTProtocolBase::InitTouchHandler(DeviceInfoPtr& device)
{
    // Without a device or its port record nothing can be bound, so binding fails before any
    // request is sent.
    if (!device || !device->getDevicePort()) {
        PE_LOG("device %p has no port record to bind to", static_cast<void*>(device.get()));
        return false;
    }
    usb::bind(device, m_device, m_device_id, m_device_ep, "PE");
    m_reportSize = m_device->touch_report_size();

    PE_LOG("Device ID           = 0x%02X", m_device_id);
    // Each line shows one of the first seven descriptor bytes; a missing descriptor changes only
    // the log, not the result.
    if (const unsigned char* ep = m_device->getDevicePort()->endpoint(m_device_ep)) {
        PE_LOG("length              = 0x%02X", ep[0]);
        PE_LOG("type                = 0x%02X", ep[1]);
        PE_LOG("address             = 0x%02X", ep[2]);
        PE_LOG("attributes          = 0x%02X", ep[3]);
        PE_LOG("max_packet_size_lsb = 0x%02X", ep[4]);
        PE_LOG("max_packet_size_msb = 0x%02X", ep[5]);
        PE_LOG("interval            = 0x%02X", ep[6]);
    } else {
        // The device layer has no descriptor for it: nothing to show, the rest still holds.
        PE_LOG("endpoint %d has no descriptor", m_device_ep);
    }
    PE_LOG("HID Report Size     = %d", static_cast<int>(m_reportSize));
    // Binding succeeds or fails on the echo alone.
    return PutDeviceIntoNextWindowTouchMode();
}

void NWSMARTProtocolBase::sendTouchMode(uint8_t mode, uint8_t (&reply)[nwsmart::kTouchModeLength])
{
    LECB request;
    memset(&request, 0, sizeof request);
    request.bmRequestType = nwsmart::kTouchModeRequestType;
    request.bRequest = nwsmart::kSetReport;
    request.wValue = nwsmart::kTouchModeValue;
    request.wIndex = 0;
    request.wLength = nwsmart::kTouchModeLength;
    uint8_t data[nwsmart::kTouchModeLength];
    nwsmart::touchModeData(mode, data);
    memcpy(request.data, data, sizeof data);
    // Room for whatever the device layer hands back; what it leaves untouched reads as 0, never
    // as an echo.
    unsigned char buffer[LECB_DATA_SIZE] = {};
    m_device->Send_Setup(&request, buffer);
    // sizeof on the array reference is kTouchModeLength, so only the first three bytes reach
    // reply.
    memcpy(reply, buffer, sizeof reply);
}

int NWSMARTProtocolBase::readData()
{
    // Never asks for more than the packet can hold, even when the device's reports are larger.
    const size_t want = std::min<size_t>(m_reportSize, static_cast<size_t>(packetCapacity()));
    for (;;) {
        ssize_t n;
        // A signal, or a device with nothing to report for a while (ETIMEDOUT), is no end.
        do {
            n = read(m_fd, m_packet, want);
        } while (n < 0 && (errno == EINTR || errno == ETIMEDOUT));
        m_readLen = static_cast<int32_t>(n);
        // Zero bytes, or any read error other than the two retried, ends reading with 0 and no log
        // line.
        if (n <= 0)
            return 0;
        // Forwarding is decided before processData runs, so a touch transition's new choice
        // applies from the next report on.
        if (m_forwardToPc)
            usb::forward(*this, m_lastReport, m_packet, m_readLen, m_device_id, m_device_ep);
        // A shorter report would be decoded from what an earlier one left in the packet.
        if (m_readLen >= decodedBytes())
            processData();
    }
}

bool NWSMARTProtocolBase::isTouchDown(const unsigned char* packet)
{
    if (!packet)
        return false;
    const bool touching = (packet[m_touchByte] & m_touchMask) != 0;
    // Only transitions reach the input manager; while the state holds, the choice made at the last
    // transition stands.
    if (touching == m_touchState)
        return touching;
    m_touchState = touching;
    m_forwardToPc = PHALKeeper::Instance()->getInputManager()->getForwardReports();
    return touching;
}

GfPoint NWSMARTProtocolBase::extractPosition(const unsigned char* packet)
{
    if (!packet)
        return GfPoint();
    // Little-endian: bytes 34 12 at positions 3 and 4 give X 0x1234.
    return GfPoint(packet[m_xLowByte] | packet[m_xHighByte] << 8,
                   packet[m_yLowByte] | packet[m_yHighByte] << 8);
}
