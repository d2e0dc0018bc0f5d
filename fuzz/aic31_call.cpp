// aic31-sim's command-line calls ("name(arg,...)"): an arbitrary argument, parsed. A call that
// parses echoes as it is printed back, and that echo parses to the same call.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fuzz/support/Harness.h"
#include "tools/aic31-sim/CallParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    aic31::ParsedCall call;
    std::string error;
    if (!aic31::parseCall(text, call, error)) {
        if (error.empty())
            fuzzsupport::fail("a call refused without a reason");
        return 0;
    }
    if (call.args.size() != call.argText.size())
        fuzzsupport::fail("arguments and their texts do not pair up");
    for (long long a : call.args)
        if (a < -2147483648LL || a > 4294967295LL)
            fuzzsupport::fail("an argument that does not fit 32 bits");
    aic31::ParsedCall again;
    if (!aic31::parseCall(call.echo(), again, error) || again.name != call.name ||
        again.args != call.args)
        fuzzsupport::fail("the echo of a call does not parse to the same call");
    return 0;
}
