#pragma once
// An emulated USB touch controller, found by the class name of the plug-in it talks to, as
// serial emulators are (EmulatorRegistry.h).
//
// Adding one for a USB plug-in class <Class>: create usb/<Class>/<Class>Emulator.cpp, derive
// from tp::sim::UsbControllerEmulator, describe the device (descriptors()), a short stroke of
// reports (stroke()), answer the control transfers the plug-in sends the device (control(),
// from tp::sim::usb::DeviceModel) and, where the plug-in answers a PC, the requests its PC
// protocol sends after enumeration (pcProtocol()); end the file with
// TP_REGISTER_USB_EMULATOR(<Class>, <YourEmulator>). `touchhost --emulate <Class>` plays it.

#include <memory>
#include <string>
#include <vector>

#include "host/usb/DeviceDescriptors.h"
#include "sim/controllers/EmulatorRegistry.h"
#include "sim/usb/EmulatedPc.h"
#include "sim/usb/SimulatedUsb.h"

namespace tp::sim {

struct TimedReport {
    int delayMs;  // before this report, after the one before it
    std::vector<uint8_t> bytes;
};

class UsbControllerEmulator : public usb::DeviceModel {
public:
    // The device as the host's device layer enumerates it.
    virtual host::usb::DeviceDescriptors descriptors() const = 0;
    // A short stroke of reports.
    virtual std::vector<TimedReport> stroke() const = 0;
    // What the PC sends after enumeration when it is attached (touchhost --pc).
    virtual std::vector<usb::PcRequest> pcProtocol() const { return {}; }
    // How long after the last report the plug-in may still report (its release timers).
    virtual int settleMs() const { return 100; }
    // Control transfers: a HID device acknowledges SET_IDLE and stalls what it does not know.
    int control(const usb::Setup& setup, uint8_t* data) override
    {
        if (setup.bmRequestType == 0x21 && setup.bRequest == 0x0A)
            return 0;
        return usb::DeviceModel::control(setup, data);
    }
};

using UsbEmulatorFactory = std::unique_ptr<UsbControllerEmulator> (*)();

struct UsbEmulatorRegistration {
    UsbEmulatorRegistration(const char* pluginClass, UsbEmulatorFactory factory)
    {
        EmulatorRegistry::addUsb(pluginClass, factory);
    }
};

}  // namespace tp::sim

#define TP_REGISTER_USB_EMULATOR(PluginClass, EmulatorType)                                  \
    static const ::tp::sim::UsbEmulatorRegistration tpUsbEmulatorRegistration_##PluginClass( \
        #PluginClass, []() -> std::unique_ptr<::tp::sim::UsbControllerEmulator> {            \
            return std::make_unique<EmulatorType>();                                         \
        })
