#pragma once
// The handler of the Eyegonomic controller (EyegonomicSerial.h), which the panel knows under
// two class names (EyegonomicTouchHandler, QVTR22TXTouchHandler). Only the name differs, and
// with it the messages: each plug-in is one row below and a class of a few lines. Handler
// adds no virtual operation: the table stays the framework's.

#include "contract/TouchHandler.h"

namespace eyegonomic {

struct Model {
    const char* name;  // the plug-in's class name
};

inline constexpr Model kEyegonomic{"EyegonomicTouchHandler"};
inline constexpr Model kQVTR22TX{"QVTR22TXTouchHandler"};

class Handler : public ZorlanTouchHandler {
public:
    // Opens the port (8N1, 9600 bit/s) and logs the version line.
    Handler(const char* device, const Model& model);
    ~Handler() override;

    // Frames one packet itself (lead byte, four data bytes), traces it while a PC shares the
    // port and hands it to processData: 1, or 0 when the line failed or ended first.
    int readData() override;
    bool inSync(const unsigned char* packet) override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    void lineControlChange(int lines, int state) override;

private:
    // One line with the packet size, then one line per byte.
    void tracePacket(const unsigned char* packet);

    const Model& m_model;
};

}  // namespace eyegonomic
