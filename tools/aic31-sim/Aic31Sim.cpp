/*
 * Runs the aic31-sim command line in two passes. The first pass reads the options and checks each
 * call: its syntax, its name against the ti_call table and its argument count. Any mistake returns
 * 2 before the simulated kernel is booted, so a bad line runs nothing. The second pass boots a
 * board built from the options, loads the module, and invokes each call through its table entry
 * with the module's symbol, printing the call and its result. It then prints the ti_tlv320 proc
 * text and unloads; the guard halts the simulation on every return after boot.
 */
#include "tools/aic31-sim/Aic31Sim.h"

#include "kernel/harness/ti_calls.h"
#include "kernel/sim/sim.h"
#include "tools/aic31-sim/CallParser.h"

#include <cerrno>
#include <cstring>

namespace aic31 {
namespace {

// Printed for --help and -h, and after an unknown option.
const char kUsage[] =
    "usage: aic31-sim [--trace] [--no-codec] [--no-byte-data] 'name(arg,...)' ...\n";

// Void exports print "void". Unsigned results print their low 32 bits, so a failing status read
// returning -19 prints 4294967277, which is 2^32 − 19.
std::string formatResult(const ti_result& r)
{
    if (r.is_void)
        return "void";
    // as C prints the value: a status read's failure is the error number as unsigned
    if (r.is_unsigned)
        return std::to_string(static_cast<unsigned long long>(r.value) & 0xFFFFFFFFull);
    return std::to_string(r.value);
}

// Guard whose destructor calls sim_halt, so every return after sim_boot halts the simulation,
// including the load and proc-read failures.
struct Loaded {
    ~Loaded() { sim_halt(); }
};

}  // namespace

int runAic31Sim(const std::vector<std::string>& args, SimOptions options, std::ostream& out,
                std::ostream& err)
{
    std::vector<ParsedCall> calls;
    for (const std::string& a : args) {
        if (a == "--trace") {
            options.trace = true;
        } else if (a == "--no-codec") {
            options.noCodec = true;
        } else if (a == "--no-byte-data") {
            options.noByteData = true;
        } else if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a.compare(0, 1, "-") == 0 && a.find('(') == std::string::npos) {
            err << "aic31-sim: unknown option '" << a << "'\n" << kUsage;
            return 2;
        } else {
            ParsedCall call;
            std::string why;
            if (!parseCall(a, call, why)) {
                err << "aic31-sim: " << a << ": " << why << "\n";
                return 2;
            }
            // Name and arity are checked against the table here, so such mistakes return 2 before
            // anything boots.
            const ti_call* fn = ti_call_find(call.name.c_str());
            if (!fn) {
                err << "aic31-sim: " << call.name << ": not an export of the codec module\n";
                return 2;
            }
            if (static_cast<size_t>(fn->arity) != call.args.size()) {
                err << "aic31-sim: " << call.name << " takes " << fn->arity << " argument"
                    << (fn->arity == 1 ? "" : "s") << ", got " << call.args.size() << "\n";
                return 2;
            }
            calls.push_back(call);
        }
    }

    // Each flag turns its board feature from 1 to 0.
    sim_board board = {options.noCodec ? 0 : 1, options.noByteData ? 0 : 1};
    sim_boot(&board);
    Loaded loaded;
    sim_set_echo((options.echoKernel ? SIM_ECHO_KLOG : 0) | (options.trace ? SIM_ECHO_TRACE : 0));
    const std::string path = options.modulePath.empty() ? aic31_module_path() : options.modulePath;
    // A failure comes back as a negative errno, hence strerror(-rc).
    int rc = sim_load_module(path.c_str(), nullptr);
    if (rc != 0) {
        err << "aic31-sim: loading " << path << " failed: " << std::strerror(-rc) << "\n";
        return 1;
    }

    for (const ParsedCall& call : calls) {
        // A name in the table that the loaded module lacks stops the run with 1; result lines
        // already printed stay in out.
        void (*sym)(void) = sim_symbol(call.name.c_str());
        if (!sym) {
            err << "aic31-sim: the module does not export " << call.name << "\n";
            return 1;
        }
        // Slots past the call's own arguments stay zero.
        long long argv[TI_CALL_MAX_ARGS] = {};
        for (size_t i = 0; i < call.args.size(); ++i)
            argv[i] = call.args[i];
        ti_result r = ti_call_find(call.name.c_str())->invoke(sym, argv);
        out << call.echo() << " = " << formatResult(r) << "\n" << std::flush;
    }

    const char* text = nullptr;
    // len is the text's length, or a negative errno on failure.
    long len = sim_proc_read("ti_tlv320", &text);
    if (len < 0) {
        err << "aic31-sim: reading /proc/ti_tlv320 failed: "
            << std::strerror(static_cast<int>(-len)) << "\n";
        return 1;
    }
    out.write(text, len);
    out << std::flush;
    // Tracing is switched off before unloading; the kernel log echo stays as chosen.
    sim_set_echo(options.echoKernel ? SIM_ECHO_KLOG : 0);
    sim_unload_module();
    return 0;
}

}  // namespace aic31
