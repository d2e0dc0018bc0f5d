#pragma once
// The handler of the MicroTouch ASCII controllers, written once over a row that says what a
// member does differently: its name (the first word of every log line), the port settings it
// is built with, how it sets the controller up and which report field carries x.
//
// The set-up runs in the constructor. The full dialogue starts at 7 data bits / 2 stop bits:
// the controller is reset, told to stop guessing the speed and switched to 8N1, the port is
// reopened at 8N1 (always, or only when the controller raises carrier detect), and the report
// format is set and locked; finally the controller's identity is asked for and logged. The pen
// controller already runs at 8N1 in format-tablet mode and is only reset.
//
// Reading is the framework's default framing of five-byte format-tablet reports; the class
// adds no virtual operation, so the handler's table is ZorlanTouchHandler's.
//
//   class MicroTouchPenHandler : public microtouch::Handler {
//   public:
//       explicit MicroTouchPenHandler(const char* device) : Handler(device, microtouch::kPen) {}
//   };

#include "contract/TouchHandler.h"
#include "serial/MicroTouchCommon/MicroTouchAscii.h"
#include "serial/MicroTouchCommon/MicroTouchCommands.h"

namespace microtouch {

enum class Setup {
    Dialogue,   // reset ... output identity, written with one write() each
    ResetOnly,  // the reset alone, through the framework's writen
};

enum class EightN1Switch {
    Always,       // reopen at 8N1 unconditionally
    WhenCarrier,  // only when the controller raises carrier detect; otherwise stay at 7N2
    None,         // the port is opened at 8N1 and stays so
};

struct Model {
    const char* name;  // class name, first word of every log line
    unsigned cflag;    // line settings the port is opened with
    Setup setup;
    EightN1Switch eightN1;
    Axes axes;  // which report field carries x
};

inline constexpr Model kMicroTouch = {"MicroTouchHandler", kCflag7N2, Setup::Dialogue,
                                      EightN1Switch::Always, Axes::XFirst};
inline constexpr Model kMT3000 = {"MicroTouchMT3000Handler", kCflag7N2, Setup::Dialogue,
                                  EightN1Switch::WhenCarrier, Axes::YFirst};
// The MT3000 controller built into the Samsung SyncMaster 173v monitor.
inline constexpr Model kSyncMaster173v = {"SyncMaster173vHandler", kCflag7N2, Setup::Dialogue,
                                          EightN1Switch::WhenCarrier, Axes::YFirst};
inline constexpr Model kPen = {"MicroTouchPenHandler", kCflag8N1, Setup::ResetOnly,
                               EightN1Switch::None, Axes::XFirst};

class Handler : public ZorlanTouchHandler {
public:
    Handler(const char* device, const Model& model);
    ~Handler() override;

    bool inSync(const unsigned char* packet) override;
    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;

private:
    void runDialogue(const char* device);
    void resetOnly();
    void switchTo8N1(const char* device);
    // Waits, for a second at most, until the commands written so far have left the port;
    // what is still queued then is flushed, with a warning.
    void drainOutput();
    void logIdentity();
    // One command written with a single write().
    bool send(const Command& command, const char* okText);
    // Logs "<name>: <okText>" at level 0 when the command went out whole (okText may be
    // null), "<name>: <strerror>" at level 3 otherwise; returns sent.
    bool logSent(bool sent, const char* okText);

    const Model& m_model;
};

}  // namespace microtouch
