#pragma once
// What a HID default handler keeps for releases it makes up itself (ZorlanDefaultUsbHandler1
// and 2, whose controllers send nothing when the finger lifts): a touch report not followed by
// another within 500 ms is released by the handler.
//
// The release is made up on the timer's thread: it fills m_packet and decodes it under the
// same lock as the reader's hand-over of each report (usb::PacketHandover), so neither ever
// decodes the other's half-written packet. A made-up release is reported where the finger was
// last seen. hid_default::Steps runs it (HidDefaultHandler.h).

#include <stddef.h>

#include "contract/GfPoint.h"
#include "usb/UsbCommon/PacketHandover.h"

namespace hid_default {

struct FakedRelease {
    enum : long { kAfterMs = 500 };  // from the last touch report to the made-up release
    // The made-up release: the first kLength bytes of the packet all kByte.
    enum : unsigned char { kByte = 0x31 };
    enum : size_t { kLength = 10 };

    // The reader and the made-up release take turns on m_packet; what follows is only used
    // under the hand-over's lock.
    usb::PacketHandover handover;
    size_t length = 0;     // bytes of the report in m_packet
    bool faking = false;   // m_packet holds a made-up release
    GfPoint lastPosition;  // of the last real report decoded
};

}  // namespace hid_default
