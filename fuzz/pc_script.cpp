// The emulated PC's request scripts (touchhost --pc-script): an arbitrary script, parsed. A
// script that parses gives requests that fit a request block.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "contract/LECB.h"
#include "fuzz/support/Harness.h"
#include "sim/usb/EmulatedPc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<tp::sim::usb::PcRequest> requests;
    std::string error;
    if (!tp::sim::usb::parsePcScript(text, requests, &error)) {
        if (error.compare(0, 5, "line ") != 0)
            fuzzsupport::fail("a script refused without naming its line");
        return 0;
    }
    for (const tp::sim::usb::PcRequest& r : requests)
        if (r.data.size() > LECB_DATA_SIZE || r.data.size() > r.setup.wLength ||
            (!r.data.empty() && (r.setup.bmRequestType & LECB_DIR_IN)))
            fuzzsupport::fail("a request that does not fit its block");
    return 0;
}
