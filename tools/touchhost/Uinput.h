#pragma once
// The touch screen touchhost gives the PC's input system: a uinput device made through
// libevdev, an absolute single-touch screen (BTN_TOUCH, ABS_X, ABS_Y, INPUT_PROP_DIRECT)
// that udev and the desktop (libinput, X, Wayland) take for a touch screen.

#include <memory>
#include <string>

#include "tools/touchhost/Screen.h"

namespace touchhost {

class UinputScreen : public EventWriter {
public:
    // Opens /dev/uinput and creates the device `name` with the ranges `axes`. Null with one
    // line in `error` when /dev/uinput cannot be opened or the device cannot be made (and on
    // a touchhost built without libevdev).
    static std::unique_ptr<UinputScreen> create(const std::string& name, const Axes& axes,
                                                std::string& error);
    ~UinputScreen() override;

    // Its event node (/dev/input/eventN); empty when the kernel's name for it is not known.
    const std::string& node() const { return m_node; }
    void event(uint16_t type, uint16_t code, int32_t value) override;

private:
    UinputScreen() = default;
    struct Device;
    std::unique_ptr<Device> m_device;
    std::string m_node;
};

}  // namespace touchhost
