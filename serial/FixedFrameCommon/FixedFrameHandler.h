#pragma once
// The handler of the fixed-frame controllers, written once over a row of FixedFrames.h: the
// constructor opens the port with the row's line settings and frame length and sends
// nothing; the host's default reader frames the packets (with the row's first-byte test,
// where it has one), and touch state and position are the row's decoders.
//
//   class DynaProTouchHandler : public fixed_frame::Handler {
//   public:
//       explicit DynaProTouchHandler(const char* device) : Handler(device, fixed_frame::kDynaPro) {}
//   };
//
// A plug-in whose controller wants more (a reader of its own, log lines) overrides the
// framework's operations in its own class. Handler adds no virtual operation: the table
// stays the framework's.

#include "contract/TouchHandler.h"
#include "serial/FixedFrameCommon/FixedFrames.h"

namespace fixed_frame {

class Handler : public ZorlanTouchHandler {
public:
    Handler(const char* device, const Format& format);
    ~Handler() override;

    bool isTouchDown(const unsigned char* packet) override;
    GfPoint extractPosition(const unsigned char* packet) override;
    bool inSync(const unsigned char* packet) override;

protected:
    const Format& format() const { return m_format; }

private:
    const Format& m_format;
};

}  // namespace fixed_frame
