// The supported touch-driver table (the library the host loads), on arbitrary descriptors,
// port records and string descriptors: findDevice and the lookups by ids and by row, then
// checkQuirks on one interface of a port record built from the input, with a raw device
// holding the input's string descriptors as the table's parent.
//
// Input:
//   byte 0      bit 0: no device descriptor, bit 1: no interface descriptor for the lookup,
//               bit 2: no parent, bit 3: no port record, bit 4: no interface record,
//               bit 5: the interface record has no descriptor, bit 6: no second device copy
//   bytes 1-4   vendor and product ids for the lookup (little-endian)
//   bytes 5-22  the device descriptor (18 bytes)
//   bytes 23-31 the interface descriptor (9 bytes)
//   bytes 32-33 which endpoint numbers have a descriptor (bit n: endpoint n)
//   bytes 34-49 the interface record's endpoint numbers, signed bytes
//   bytes 50-53 a row number for the lookups by row (signed, little-endian)
//   then        7 bytes per endpoint descriptor named in bytes 32-33, in endpoint order;
//               then string descriptors, each [index][length][bytes]
// Short inputs are padded with zeros.
//
// The table's rows are shared by every table object, and checkQuirks learns report sizes into
// them: they are put back after each input, so that every input meets the table as shipped.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "contract/PHUB_DEVICEPORT.h"
#include "contract/ZorlanRawUSBDevice.h"
#include "fuzz/support/Harness.h"
#include "fuzz/support/ShippedTable.h"
#include "host/usb/DriverTableLibrary.h"
#include "registry/ZorlanSupportedTouchDrivers.h"
#include "util/Logger.h"

namespace {

using fuzzsupport::fail;

constexpr size_t kHeader = 54;

int32_t le32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

void lookups(ZorlanSupportedTouchDrivers& table, int row)
{
    table.isTouchEnabled(row);
    table.getReportSize(row);
    table.getDesc(row);
    table.getDriver(row);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::ShippedTable::load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    std::vector<uint8_t> data(input, input + size);
    if (data.size() < kHeader)
        data.resize(kHeader);
    const uint8_t flags = data[0];
    const uint16_t vendor = uint16_t(data[1] | data[2] << 8);
    const uint16_t product = uint16_t(data[3] | data[4] << 8);
    std::vector<uint8_t> dd(data.begin() + 5, data.begin() + 23);
    std::vector<uint8_t> ifs(data.begin() + 23, data.begin() + 32);
    const unsigned endpointMask = data[32] | data[33] << 8;
    const int row = le32(&data[50]);
    size_t at = kHeader;

    std::unique_ptr<ZorlanSupportedTouchDrivers> table = fuzzsupport::ShippedTable::load().create();

    // The lookups: by ids and descriptors, and by row.
    const unsigned char* ddArg = (flags & 0x01) ? nullptr : dd.data();
    const unsigned char* ifsArg = (flags & 0x02) ? nullptr : ifs.data();
    const int found = table->findDevice(vendor, product, ddArg, ifsArg);
    if (found < -1 || found >= table->numDevices())
        fail("findDevice named a row the table does not have");
    table->isTouchEnabled(vendor, product, ddArg, ifsArg);
    table->getReportSize(vendor, product, ddArg, ifsArg);
    table->getDesc(vendor, product, ddArg, ifsArg);
    table->getDriver(vendor, product, ddArg, ifsArg);
    table->getDefaultDriver();
    lookups(*table, found);
    lookups(*table, row);

    // The port record, its endpoints, and the interface record.
    std::vector<std::vector<uint8_t>> endpoints(PHUB_MAX_ENDPOINTS);
    boost::shared_ptr<PHUB_DEVICEPORT> port;
    if (!(flags & 0x08))
        port.reset(new PHUB_DEVICEPORT);
    std::vector<uint8_t> dd2 = dd;
    for (int ep = 0; ep < PHUB_MAX_ENDPOINTS; ++ep) {
        if (!(endpointMask & (1u << ep)))
            continue;
        endpoints[ep].assign(PHUB_ENDPOINT_DESC_SIZE, 0);
        for (size_t i = 0; i < PHUB_ENDPOINT_DESC_SIZE && at < data.size(); ++i)
            endpoints[ep][i] = data[at++];
        if (port)
            port->ep_desc[ep] = endpoints[ep].data();
    }
    if (port) {
        port->dev_desc = (flags & 0x01) ? nullptr : dd.data();
        port->dev_desc2 = (flags & 0x40) ? nullptr : dd2.data();
    }
    std::unique_ptr<__INTERFACE__> pif;
    if (!(flags & 0x10)) {
        pif.reset(new __INTERFACE__);
        pif->if_desc = (flags & 0x20) ? nullptr : ifs.data();
        for (int i = 0; i < PHUB_MAX_ENDPOINTS; ++i)
            pif->if_eps[i] = static_cast<int8_t>(data[34 + i]);
    }

    // The parent: the raw device with the string descriptors fetched at enumeration.
    std::unique_ptr<ZorlanRawUSBDevice> parent;
    if (!(flags & 0x04)) {
        parent.reset(new ZorlanRawUSBDevice(1, port));
        while (at + 2 <= data.size()) {
            const int index = data[at];
            size_t length = data[at + 1];
            at += 2;
            if (length > data.size() - at)
                length = data.size() - at;
            parent->setStringDescriptor(index, data.data() + at, length);
            at += length;
        }
        table->setParent(parent.get());
    }

    table->checkQuirks(port, pif.get());
    if (port && pif && pif->type == PHUB_IF_TOUCH && !port->touch_present)
        fail("an interface classified as touch without a touch interface in the port record");

    table.reset();
    fuzzsupport::ShippedTable::load().restore();
    return 0;
}
