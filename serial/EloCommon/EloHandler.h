#pragma once
// The handler of Elo's serial controllers (EloSerial.h), written once for every Elo plug-in.
// The plug-ins differ only in data: their name, which starts each of their messages, and
// which coordinate field carries x. Each is one row below and a class of a few lines:
//
//   class Elo19TouchHandler : public elo::Handler {
//   public:
//       explicit Elo19TouchHandler(const char* device) : Handler(device, elo::kElo19) {}
//       void setElo19UntouchMode() { setTouchMode(); }
//   };
//
// The controller is put in touch mode at start-up, and again on the first touch-down after
// its modem lines said it came back. Handler adds no virtual operation: the table stays the
// framework's.

#include "contract/TouchHandler.h"
#include "serial/EloCommon/EloSerial.h"

namespace elo {

struct Model {
    const char* name;  // the plug-in's class name
    int xField;        // packet index of the field that carries x
    int yField;        // and of the one that carries y
};

inline constexpr Model kElo{"EloTouchHandler", kFirstField, kSecondField};
inline constexpr Model kElo19{"Elo19TouchHandler", kSecondField, kFirstField};

class Handler : public ZorlanTouchHandler {
public:
    // Opens the port (8N1, 9600 bit/s, modem lines ignored) and sets the touch mode.
    Handler(const char* device, const Model& model);
    ~Handler() override;

    // One touch message into m_packet and on to processData: 1, or 0 when reading failed.
    int readData() override;
    // A touch report without the untouch bit; the first one after the controller came back
    // sends the touch mode again.
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    void lineControlChange(int lines, int state) override;

    // Writes the touch-mode command with one write(); a failure is logged, not retried.
    void setTouchMode();
    // Reads messages until one of type `type` has arrived (1), or reading failed (0).
    int getPacket(unsigned char* buffer, unsigned char type);
    // One framed, checksum-verified message of any type into buffer; 1 or 0.
    int getAnyPacket(unsigned char* buffer);

private:
    const Model& m_model;
    bool m_modePending = false;  // send the touch mode again at the next touch-down
};

}  // namespace elo
