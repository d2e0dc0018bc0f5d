/*
 * Carries out a report's Pass: Forward posts a fresh copy to the PC, Keep only replaces the last
 * report, and Drop does neither.
 */
#include "usb/UsbCommon/ReaderLoop.h"

namespace usb {

void pass(const Reader& reader, Pass pass)
{
    switch (pass) {
    case Pass::Forward:
        forward(reader.handler, reader.lastReport, reader.into, reader.readLen, reader.deviceId,
                reader.endpoint);
        break;
    case Pass::Keep:
        keepCopy(reader.lastReport, reader.into, reader.readLen);
        break;
    case Pass::Drop:
        break;
    }
}

}  // namespace usb
