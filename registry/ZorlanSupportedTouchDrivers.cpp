/*
 * Answers the host's questions about a fixed table of supported touch controllers, either by row
 * index or by vendor and product ids with optional device-descriptor and interface bytes. Id
 * queries go through rowFor, which calls findDevice. findDevice is a linear scan that returns the
 * first row whose ids match and whose given descriptors are byte-equal. Row queries go through
 * rowAt, which bounds-checks the index. On a miss both paths log, and the getters fall back to the
 * last row, the default, except isTouchEnabled, which answers false. The rows are the static
 * m_supportedDevices shared by every object; each object holds only its row count and a parent
 * pointer.
 */
#include "registry/ZorlanSupportedTouchDrivers.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "contract/EventLogger.h"
#include "registry/RegistryLog.h"
#include "util/Logger.h"

namespace {
// "%02x/%02x " per byte: the caller's byte, then the row's.
const size_t kCompareItem = 6;

// Each pair is exactly kCompareItem characters, so pair i starts at i * 6. The snprintf limit of 7
// lets each pair's terminating NUL fall where the next pair begins, and the last NUL takes the
// array's final byte. For example, bytes 0x12 and 0x10 give "12/10 ", and the whole text ends in a
// space.
void describeDescriptorCompare(const unsigned char* given, const unsigned char* row,
                               char (&text)[PHUB_DEVICE_DESC_SIZE * kCompareItem + 1])
{
    for (int i = 0; i < PHUB_DEVICE_DESC_SIZE; ++i)
        snprintf(text + i * kCompareItem, kCompareItem + 1, "%02x/%02x ", given[i], row[i]);
}

// A null given side matches every row, so a caller compares only the descriptors it has; otherwise
// all size bytes must be equal.
bool matches(const unsigned char* given, const unsigned char* row, size_t size)
{
    return !given || memcmp(given, row, size) == 0;
}

// The match message names what the caller gave.
const char* matchMessage(const unsigned char* dd, const unsigned char* ifs)
{
    // findDevice calls this only after a match with at least one side given, so the last case
    // means only ifs was given.
    if (dd && ifs)
        return "Exact device VID(0x%04X)/PID(0x%04X) found";
    if (dd)
        return "Specific device VID(0x%04X)/PID(0x%04X) found with DD";
    return "Specific device VID(0x%04X)/PID(0x%04X) found with IF";
}
}  // namespace

// The count starts at NUM_DEVICES, 34, and no parent is set; the rows themselves are not per
// object.
ZorlanSupportedTouchDrivers::ZorlanSupportedTouchDrivers()
    : m_numDevices(NUM_DEVICES), m_parent(nullptr)
{
}

ZorlanSupportedTouchDrivers::~ZorlanSupportedTouchDrivers() {}

// The last row, index 33, is the fallback for report size, description and driver when a lookup
// misses.
const SupportedTouchDevice& ZorlanSupportedTouchDrivers::defaultRow() const
{
    return m_supportedDevices[NUM_DEVICES - 1];
}

const SupportedTouchDevice* ZorlanSupportedTouchDrivers::rowAt(int row) const
{
    // Negative and too-large indexes alike are refused with a level-3 line, which the tests see as
    // ERROR; no arithmetic is done on the index, so INT_MIN and INT_MAX are handled too.
    if (row < 0 || row >= m_numDevices) {
        Logger::Instance()->DiagnosticString(kRegistryLog, 3, "Device %d out of range %d", row,
                                             m_numDevices);
        return nullptr;
    }
    return &m_supportedDevices[row];
}

// notFoundFormat receives vendor and product as its only two arguments, so it must hold exactly
// two integer conversions.
const SupportedTouchDevice* ZorlanSupportedTouchDrivers::rowFor(unsigned short vendor,
                                                                unsigned short product,
                                                                const unsigned char* dd,
                                                                const unsigned char* ifs,
                                                                const char* notFoundFormat)
{
    const int row = findDevice(vendor, product, dd, ifs);
    // The range check turns findDevice's -1 into a miss, while row 0 counts as a real match.
    if (row >= 0 && row < m_numDevices)
        return &m_supportedDevices[row];
    Logger::Instance()->DiagnosticString(kRegistryLog, 3, notFoundFormat, vendor, product);
    return nullptr;
}

bool ZorlanSupportedTouchDrivers::isTouchEnabled(int row)
{
    const SupportedTouchDevice* r = rowAt(row);
    // Only a value of exactly 1 counts as enabled, and a bad index gives false rather than the
    // default row's flag.
    return r && r->touchEnabled == 1;
}

bool ZorlanSupportedTouchDrivers::isTouchEnabled(unsigned short vendor, unsigned short product,
                                                 const unsigned char* dd, const unsigned char* ifs)
{
    const SupportedTouchDevice* r =
        rowFor(vendor, product, dd, ifs, "Device not found for VID(0x%04X)/PID(0x%04X)");
    // A miss answers false even though the default row itself is enabled, so unknown ids are never
    // reported as touch.
    return r && r->touchEnabled == 1;
}

int ZorlanSupportedTouchDrivers::getReportSize(int row)
{
    const SupportedTouchDevice* r = rowAt(row);
    // A bad index gives the default row's size, 64 in the tests, after rowAt has logged its
    // message.
    return (r ? *r : defaultRow()).reportSize;
}

int ZorlanSupportedTouchDrivers::getReportSize(unsigned short vendor, unsigned short product,
                                               const unsigned char* dd, const unsigned char* ifs)
{
    const SupportedTouchDevice* r =
        rowFor(vendor, product, dd, ifs, "Device not found for VID(0x%04X)/PID(0x%04X)");
    return (r ? *r : defaultRow()).reportSize;
}

const char* ZorlanSupportedTouchDrivers::getDesc(int row)
{
    const SupportedTouchDevice* r = rowAt(row);
    return (r ? *r : defaultRow()).description;
}

const char* ZorlanSupportedTouchDrivers::getDesc(unsigned short vendor, unsigned short product,
                                                 const unsigned char* dd, const unsigned char* ifs)
{
    const SupportedTouchDevice* r =
        rowFor(vendor, product, dd, ifs, "Device not found for VID(0x%04X)/PID(0x%04X)");
    return (r ? *r : defaultRow()).description;
}

const char* ZorlanSupportedTouchDrivers::getDriver(int row)
{
    const SupportedTouchDevice* r = rowAt(row);
    return (r ? *r : defaultRow()).driver;
}

const char* ZorlanSupportedTouchDrivers::getDriver(unsigned short vendor, unsigned short product,
                                                   const unsigned char* dd,
                                                   const unsigned char* ifs)
{
    const SupportedTouchDevice* r =
        rowFor(vendor, product, dd, ifs,
               "Driver not found for VID(0x%04X)/PID(0x%04X), attemping default driver");
    return (r ? *r : defaultRow()).driver;
}

const char* ZorlanSupportedTouchDrivers::getDefaultDriver() { return defaultRow().driver; }

// Rows are scanned in order and the first qualifying row wins. With no descriptors given, that is
// simply the first row with the ids, and no event is sent. When dd is given, each id-matching row
// logs its byte comparison before the compare. A match sends an evUsbDevice event naming the row's
// driver and a level-0 line.
int ZorlanSupportedTouchDrivers::findDevice(unsigned short vendor, unsigned short product,
                                            const unsigned char* dd, const unsigned char* ifs)
{
    Logger* log = Logger::Instance();
    bool familyFound = false;
    for (int i = 0; i < m_numDevices; ++i) {
        const SupportedTouchDevice& row = m_supportedDevices[i];
        // Row ids are 32-bit and the arguments 16-bit, so a row whose id exceeds 0xFFFF can never
        // match.
        if (row.vendorId != vendor || row.productId != product)
            continue;
        familyFound = true;
        if (!dd && !ifs) {
            log->DiagnosticString(kRegistryLog, 0,
                                  "Supported family VID(0x%04X)/PID(0x%04X), no DD/ID requested",
                                  vendor, product);
            return i;
        }
        if (dd) {
            char text[PHUB_DEVICE_DESC_SIZE * kCompareItem + 1];
            describeDescriptorCompare(dd, row.deviceDescriptor, text);
            log->DebugString("Checking DD: %s", text);
        }
        if (matches(dd, row.deviceDescriptor, sizeof row.deviceDescriptor) &&
            matches(ifs, row.ifSpec, sizeof row.ifSpec)) {
            EventLogger::Instance()->LogEvent(
                EventLogger::evUsbDevice, "Device VID(0x%04X)/PID(0x%04X), using touch driver: %s",
                vendor, product, row.driver);
            log->DiagnosticString(kRegistryLog, 0, matchMessage(dd, ifs), vendor, product);
            return i;
        }
    }
    // A family hit without a descriptor match logs both warnings, while unknown ids log only the
    // second; either way -1 is returned.
    if (familyFound)
        log->DiagnosticString(kRegistryLog, 2,
                              "Device VID(0x%04X)/PID(0x%04X) found, but dd/if spec not matched",
                              vendor, product);
    log->DiagnosticString(kRegistryLog, 2, "Supported device VID(0x%04X)/PID(0x%04X) not found",
                          vendor, product);
    return -1;
}

// The pointer is stored as given in this object only; the destructor does not delete it.
void ZorlanSupportedTouchDrivers::setParent(ZorlanRawUSBDevice* parent) { m_parent = parent; }

ZorlanRawUSBDevice* ZorlanSupportedTouchDrivers::getParent() { return m_parent; }

extern "C" ZorlanSupportedTouchDrivers* getSupportedTouchDrivers()
{
    // Nothing may throw into the host: an exhausted heap gives a null table.
    ZorlanSupportedTouchDrivers* table = new (std::nothrow) ZorlanSupportedTouchDrivers();
    // With nothrow new a failed allocation yields null instead of an exception, and the host
    // receives that null.
    if (!table)
        return nullptr;
    Logger::Instance()->DiagnosticString(
        kRegistryLog, 0, "Number of supported devices in table (including default driver): %d",
        table->numDevices());
    return table;
}

// A string literal has static storage, so the host may keep the pointer indefinitely and must not
// free it.
extern "C" const char* getSupportedTouchDriversVersion() { return "v2.1.1"; }
