// A fresh simulated kernel with the codec module loaded, per test.
#pragma once

#include "kernel/harness/ti_calls.h"
#include "kernel/sim/sim.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace codec
{

using Writes = std::vector<std::pair<int, int>>; // (register, value)

inline sim_board board(bool codec = true, bool byteData = true)
{
	// Converts the two flags to the ints sim_board holds. The default is a codec present on an
	// adapter with byte-data support.
	return sim_board{ codec ? 1 : 0, byteData ? 1 : 0 };
}

// Boots the board and loads the module; returns the init result.
inline int load(sim_board b = board(), const char *params = nullptr)
{
	// Every load boots a fresh board first. A null params string means no parameter words at all.
	sim_boot(&b);
	return sim_load_module(aic31_module_path(), params);
}

// Calls an export of the loaded module by name.
inline long long call(const std::string &name, std::vector<long long> args = {})
{
	const ti_call *fn = ti_call_find(name.c_str());
	void (*sym)(void) = sim_symbol(name.c_str());
	// The call needs both a harness descriptor and an exported symbol, and the argument count must
	// match. On failure, -9999 is returned after recording a test failure.
	if (!fn || !sym || static_cast<size_t>(fn->arity) != args.size()) {
		ADD_FAILURE() << "cannot call " << name;
		return -9999;
	}
	// Missing arguments are padded with zeros up to TI_CALL_MAX_ARGS before the call.
	args.resize(TI_CALL_MAX_ARGS);
	return fn->invoke(sym, args.data()).value;
}

inline std::vector<sim_event> events()
{
	// Takes a copy of the event log at this moment. Later events do not change it.
	std::vector<sim_event> all;
	for (size_t i = 0; i < sim_event_count(); ++i)
		all.push_back(*sim_event_at(i));
	return all;
}

inline std::vector<sim_event> transfers(enum sim_xfer_kind kind)
{
	std::vector<sim_event> out;
	for (const sim_event &e : events())
		if (e.kind == SIM_EV_XFER && e.xfer == kind)
			out.push_back(e);
	return out;
}

// Register writes the codec saw (byte-data writes), in order.
inline Writes writes()
{
	Writes out;
	// Only byte-data writes are listed, as (register, value) pairs in bus order.
	for (const sim_event &e : transfers(SIM_XFER_WRITE_BYTE_DATA))
		out.emplace_back(e.reg, e.value);
	return out;
}

inline std::string klog()
{
	return sim_klog();
}

inline void clearLogs()
{
	sim_klog_clear();
	sim_events_clear();
}

inline std::string proc()
{
	const char *text = nullptr;
	long n = sim_proc_read("ti_tlv320", &text);
	EXPECT_GE(n, 0);
	// The text is copied right away because the buffer behind text is freed on the next
	// sim_proc_read. A failed read yields an empty string after the failure is recorded.
	return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

// Everything of the proc text from the first summary line on.
inline std::string summary()
{
	std::string text = proc();
	size_t at = text.find("Fsref divisor:");
	// Empty when the text has no "Fsref divisor:" line, for example when no summary was printed.
	return at == std::string::npos ? std::string() : text.substr(at);
}

inline std::string summaryText(int divisor, int p, int r, int j, int d, const char *k, int rate,
			       int bits, const char *volume, const char *dacMute,
			       const char *lopGain, const char *lopMute)
{
	char buf[1024];
	// Expected summary block, ending with two empty lines. All fields are filled in from the
	// arguments in the same order as the labels.
	std::snprintf(buf, sizeof(buf),
		      "Fsref divisor:          %d\n"
		      "Actual PLL P value:     %d\n"
		      "Actual PLL R value:     %d\n"
		      "Actual PLL J value:     %d\n"
		      "Actual PLL D value:     %d\n"
		      "Computed PLL K value:   %s\n"
		      "Computed sample rate:   %d\n"
		      "Sample size (bits):     %d\n"
		      "Dac Volume (L/R):       %s\n"
		      "Dac Mute (L/R):         %s\n"
		      "LOP/M Gain(db) (L/R):   %s\n"
		      "LOP/M Mute (L/R):       %s\n"
		      "\n\n",
		      divisor, p, r, j, d, k, rate, bits, volume, dacMute, lopGain, lopMute);
	return buf;
}

class LoadedCodec : public ::testing::Test
{
      protected:
	void SetUp() override
	{
		// Each test starts with the module loaded. The logs are cleared afterwards so load traffic
		// does not appear in the test's own checks.
		ASSERT_EQ(0, load());
		clearLogs();
	}
	void TearDown() override
	{
		// Each test halts the simulated kernel so the next one starts from nothing.
		sim_halt();
	}
};

} // namespace codec
