/*
 * Decides, one PC block at a time, which tablet speed the PC's commands ask for, carrying an
 * unfinished "~*F" command in cmdPending.
 */
#include "serial/Wacom2TouchHandler/WacomProtocol.h"

namespace wacom {

SpeedRequest followPcBlock(const unsigned char* data, int count, bool& cmdPending)
{
    if (data == nullptr || count <= 0)
        return SpeedRequest::None;
    SpeedRequest request = SpeedRequest::None;
    // Blocks of one or two bytes can only be a reset; other short blocks leave cmdPending as it
    // was.
    if (count < 3) {
        if (count == 2 && data[0] == '\r' && (data[1] == '#' || data[1] == '$')) {
            request = SpeedRequest::To9600;
            cmdPending = false;
        }
    } else if (data[0] == 0x7E && data[1] == 0x2A && data[2] == 0x46) {
        if (data[count - 1] == '\r') {
            request = SpeedRequest::To19200;
            cmdPending = false;
        } else {
            cmdPending = true;
        }
    }
    // A pending command is finished by a carriage return anywhere in this block, so "~*F" followed
    // by "1\r" asks for 19200 on the second block.
    if (cmdPending) {
        for (int i = 0; i < count; ++i) {
            if (data[i] == '\r')
                request = SpeedRequest::To19200;
        }
    }
    // Once any speed is asked for, a later carriage return does not ask again: "~*F", "1\r", "2\r"
    // gives None, 19200, None.
    if (request != SpeedRequest::None)
        cmdPending = false;
    return request;
}

}  // namespace wacom
