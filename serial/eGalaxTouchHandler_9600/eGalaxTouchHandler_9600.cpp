/*
 * Handles 9600-baud eGalax controllers. It reopens the serial port after the base set-up, and each
 * readData call reads at most one framed report through readFrame, handing it to processData. A
 * pending re-initialisation flag is set by a line change with CTS and state 1, and cleared by any
 * touch-down report.
 */
#include "serial/eGalaxTouchHandler_9600/eGalaxTouchHandler_9600.h"

#include <unistd.h>

#include "serial/eGalaxTouchHandler_9600/EGalaxFrameReader.h"

using fixed_frame::kEGalax9600;

eGalaxTouchHandler_9600::eGalaxTouchHandler_9600(const char* device) : Handler(device, kEGalax9600)
{
    // These controllers want the port opened afresh after the host's set-up.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = InputHandler::openSerialPort(device, kEGalax9600.cflag, kEGalax9600.speed);
}

int eGalaxTouchHandler_9600::readData() { return checkForPacket(m_packet); }

int eGalaxTouchHandler_9600::checkForPacket(unsigned char* packet)
{
    const bool framed = fixed_frame::egalax::readFrame(
        packet, [this](unsigned char* byte) { return readn(m_fd, byte, 1); });
    // 0 means no complete frame: a read error, end of file, fifteen junk bytes or a bad trailer.
    // processData therefore only ever sees complete frames.
    if (!framed)
        return 0;
    processData();
    return 1;
}

bool eGalaxTouchHandler_9600::isTouchDown(const unsigned char* packet)
{
    const bool down = Handler::isTouchDown(packet);
    if (down)
        m_reinitPending = false;  // the controller is reporting again; nothing to resend
    return down;
}

void eGalaxTouchHandler_9600::lineControlChange(int lines, int state)
{
    CalibratedTouchHandler::lineControlChange(lines, state);
    Logger::Instance()->DiagnosticString(oidInput, 0, "line control change");
    if (state == 1 && (lines & TIOCM_CTS) != 0)
        m_reinitPending = true;
}

TP_EXPORT_TOUCH_HANDLER(eGalaxTouchHandler_9600)
