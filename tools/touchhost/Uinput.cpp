/*
 * Creates the uinput touch screen and writes its events. Built with TOUCHHOST_LIBEVDEV it does the
 * work; otherwise create only refuses. create fills a Device, which bundles the libevdev
 * description, the uinput handle and the /dev/uinput descriptor, and keeps it in the UinputScreen
 * it returns, so any early return frees whatever was made so far. event then writes straight
 * through that uinput handle.
 */
#include "tools/touchhost/Uinput.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#ifdef TOUCHHOST_LIBEVDEV
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#endif

namespace touchhost {

#ifdef TOUCHHOST_LIBEVDEV

struct UinputScreen::Device {
    libevdev* description = nullptr;
    libevdev_uinput* uinput = nullptr;
    int fd = -1;
    // Releases things in reverse order of creation: the uinput device, then its description, then
    // the descriptor it was created on.
    ~Device()
    {
        if (uinput)
            libevdev_uinput_destroy(uinput);
        if (description)
            libevdev_free(description);
        if (fd >= 0)
            close(fd);
    }
};

std::unique_ptr<UinputScreen> UinputScreen::create(const std::string& name, const Axes& axes,
                                                   std::string& error)
{
    std::unique_ptr<UinputScreen> screen(new UinputScreen);
    screen->m_device.reset(new Device);
    Device& d = *screen->m_device;
    d.fd = open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (d.fd < 0) {
        // errno is saved at once, since building the message could change it; ENOENT and EACCES
        // each get a hint.
        const int why = errno;
        error = std::string("cannot open /dev/uinput: ") + strerror(why) +
                (why == ENOENT   ? " (the kernel's uinput module is not loaded: modprobe uinput)"
                 : why == EACCES ? " (a udev rule or sudo gives access)"
                                 : "");
        return nullptr;
    }
    d.description = libevdev_new();
    if (!d.description) {
        error = "cannot describe the input device: out of memory";
        return nullptr;
    }
    libevdev* e = d.description;
    libevdev_set_name(e, name.c_str());
    libevdev_set_id_bustype(e, BUS_VIRTUAL);
    libevdev_enable_property(e, INPUT_PROP_DIRECT);
    libevdev_enable_event_type(e, EV_KEY);
    libevdev_enable_event_code(e, EV_KEY, BTN_TOUCH, nullptr);
    libevdev_enable_event_type(e, EV_ABS);
    const Range ranges[2] = {axes.x, axes.y};
    const unsigned codes[2] = {ABS_X, ABS_Y};
    for (int i = 0; i < 2; ++i) {
        input_absinfo info;
        // Zeroing leaves fuzz, flat and resolution at 0, so only the minimum and maximum come from
        // the Axes.
        memset(&info, 0, sizeof info);
        info.minimum = ranges[i].min;
        info.maximum = ranges[i].max;
        libevdev_enable_event_code(e, EV_ABS, codes[i], &info);
    }
    // A negative result is a negated errno, hence strerror(-made).
    const int made = libevdev_uinput_create_from_device(e, d.fd, &d.uinput);
    if (made < 0) {
        error =
            std::string("cannot create the input device through /dev/uinput: ") + strerror(-made);
        return nullptr;
    }
    const char* node = libevdev_uinput_get_devnode(d.uinput);
    // A null node becomes an empty string.
    screen->m_node = node ? node : "";
    return screen;
}

void UinputScreen::event(uint16_t type, uint16_t code, int32_t value)
{
    libevdev_uinput_write_event(m_device->uinput, type, code, value);
}

#else

struct UinputScreen::Device {};

std::unique_ptr<UinputScreen> UinputScreen::create(const std::string&, const Axes&,
                                                   std::string& error)
{
    error = "this touchhost was built without libevdev: no --uinput";
    return nullptr;
}

// create never returns a screen in this build, so there is no device to write to and events are
// dropped.
void UinputScreen::event(uint16_t, uint16_t, int32_t) {}

#endif

// The destructor is defined here, where Device is a complete type, as std::unique_ptr<Device>
// needs in order to delete it.
UinputScreen::~UinputScreen() = default;

}  // namespace touchhost
