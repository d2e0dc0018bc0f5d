// The host's own USB inputs when a device is plugged in: arbitrary device, configuration,
// report and string descriptors, walked into the port record (parseConfiguration,
// PortRecord), every interface classified by the driver table (checkQuirks) and the driver
// chosen as the host chooses it (findDevice by the touch interface, then the configuration,
// then the ids).
//
// Input: the descriptors (fuzz/support/UsbInput.h).
//
// Besides the sanitizers: everything the walk and the record point at lies inside the
// descriptors.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "contract/ZorlanRawUSBDevice.h"
#include "fuzz/support/Harness.h"
#include "fuzz/support/ShippedTable.h"
#include "fuzz/support/UsbInput.h"
#include "host/usb/DriverTableLibrary.h"
#include "host/usb/PortRecord.h"
#include "util/Logger.h"

namespace {

using fuzzsupport::fail;

bool inside(const uint8_t* p, size_t n, const host::usb::Bytes& b)
{
    return p >= b.data() && p + n <= b.data() + b.size();
}

void checkWalk(const host::usb::Bytes& config,
               const std::vector<host::usb::InterfaceInfo>& interfaces)
{
    for (const host::usb::InterfaceInfo& i : interfaces) {
        if (i.offset + 9 > config.size())
            fail("an interface beyond the configuration");
        if (i.hidOffset &&
            (i.hidOffset + 9 > config.size() || i.hidOffset + config[i.hidOffset] > config.size()))
            fail("a HID descriptor beyond the configuration");
        for (const host::usb::EndpointInfo& e : i.endpoints)
            if (e.offset + 7 > config.size())
                fail("an endpoint beyond the configuration");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::ShippedTable::load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Input in(data, size);
    const host::usb::DeviceDescriptors d = fuzzsupport::takeDescriptors(in);

    std::vector<host::usb::InterfaceInfo> interfaces;
    host::usb::parseConfiguration(d.configuration, interfaces);
    checkWalk(d.configuration, interfaces);

    host::usb::PortRecord record(d);
    const host::usb::Bytes& config = record.descriptors().configuration;
    checkWalk(config, record.interfaceInfo());
    const PHUB_DEVICEPORT& port = *record.port();
    for (int ep = 1; ep < PHUB_MAX_ENDPOINTS; ++ep)
        if (port.ep_desc[ep] && !inside(port.ep_desc[ep], PHUB_ENDPOINT_DESC_SIZE, config))
            fail("an endpoint record outside the configuration");

    ZorlanRawUSBDevice raw(1, record.port());
    for (const auto& s : d.strings)
        raw.setStringDescriptor(s.first, s.second.data(), s.second.size());
    std::unique_ptr<ZorlanSupportedTouchDrivers> table = fuzzsupport::ShippedTable::load().create();
    table->setParent(&raw);
    for (__INTERFACE__& pif : record.interfaces())
        table->checkQuirks(record.port(), &pif);
    record.settleTouchInterface();
    const uint8_t* ifs = record.touchInterfaceDescriptor();
    if (ifs && !inside(ifs, PHUB_INTERFACE_DESC_SIZE, config))
        fail("the touch interface's descriptor lies outside the configuration");

    const unsigned char* dd = d.device.size() >= PHUB_DEVICE_DESC_SIZE ? d.device.data() : nullptr;
    int row = -1;
    if (dd && ifs)
        row = table->findDevice(d.vendor(), d.product(), dd, ifs);
    if (dd && row < 0 && config.size() >= PHUB_INTERFACE_DESC_SIZE)
        row = table->findDevice(d.vendor(), d.product(), dd, config.data());
    if (row < 0)
        row = table->findDevice(d.vendor(), d.product(), nullptr, nullptr);
    if (row >= 0 && !table->getDriver(row))
        fail("a row without a driver");
    (void)raw.touch_report_size();

    table.reset();
    fuzzsupport::ShippedTable::load().restore();
    return 0;
}
