#pragma once
// eGalax controllers at 9600 baud: six-byte frames that this handler reads itself, hunting
// for the status byte within a junk budget and checking the trailer (EGalaxFrameReader.h).
// Nothing is sent to the controller.

#include "serial/FixedFrameCommon/FixedFrameHandler.h"

class eGalaxTouchHandler_9600 : public fixed_frame::Handler {
public:
    explicit eGalaxTouchHandler_9600(const char* device);

    int readData() override;
    bool isTouchDown(const unsigned char* packet) override;
    void lineControlChange(int lines, int state) override;

    // Reads one frame into `packet` and hands it to processData: 1, or 0 when no frame
    // could be read in this call.
    int checkForPacket(unsigned char* packet);

private:
    bool m_reinitPending = false;  // the controller came back; cleared by the next touch-down
};
