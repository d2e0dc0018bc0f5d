// Sampling rates from the PLL table, read back through the proc summary.
#include "codec_fixture.h"

using namespace codec;

namespace
{

// One table row: the requested rate, the PLL J and D values expected for it, and the Fsref divisor
// code.
struct RateCase {
	int rate;
	int j;
	int d;
	int code;
};

class SamplingRate : public LoadedCodec, public ::testing::WithParamInterface<RateCase>
{
};

} // namespace

// R = 1 goes to register 11 first. D is split into its high 8 bits for register 5 and its low 6
// bits shifted left 2 for register 6, and the code fills both nibbles of register 2. For 44100, D
// 5264 gives 0x52 and 16 << 2 = 0x40.
TEST_P(SamplingRate, ProgramsRJDAndDivisorAndDecodesBackToTheRate)
{
	const RateCase &c = GetParam();
	EXPECT_EQ(0, call("ti_set_sampling_rate", { c.rate }));
	EXPECT_EQ((Writes{ { 11, 0x01 },
			   { 4, c.j << 2 },
			   { 5, c.d >> 6 },
			   { 6, (c.d & 0x3F) << 2 },
			   { 2, c.code * 0x11 } }),
		  writes());
	EXPECT_EQ("", klog());

	std::string s = summary();
	char k[32];
	// K prints as J.D with D in four digits, e.g. "8.1920". That line is 31 characters for a
	// one-digit J, so it just fits k with its terminator.
	std::snprintf(k, sizeof(k), "Computed PLL K value:   %d.%04d\n", c.j, c.d);
	EXPECT_NE(std::string::npos, s.find(k)) << s;
	EXPECT_NE(std::string::npos,
		  s.find("Computed sample rate:   " + std::to_string(c.rate) + "\n"))
		<< s;
	EXPECT_NE(std::string::npos,
		  s.find("Fsref divisor:          " + std::to_string(c.code) + "\n"))
		<< s;
}

// Rates from 48000 pair with J 8, D 1920, and those from 44100 with J 7, D 5264. The divisor code
// tells the rates within a family apart. Each instance is named by its rate.
INSTANTIATE_TEST_SUITE_P(
	Table, SamplingRate,
	::testing::Values(RateCase{ 48000, 8, 1920, 0 }, RateCase{ 44100, 7, 5264, 0 },
			  RateCase{ 32000, 8, 1920, 1 }, RateCase{ 24000, 8, 1920, 2 },
			  RateCase{ 22050, 7, 5264, 2 }, RateCase{ 16000, 8, 1920, 4 },
			  RateCase{ 12000, 8, 1920, 6 }, RateCase{ 11025, 7, 5264, 6 },
			  RateCase{ 8000, 8, 1920, 10 }),
	[](const ::testing::TestParamInfo<RateCase> &info) {
		return std::to_string(info.param.rate);
	});

class UnsupportedRate : public LoadedCodec
{
};

TEST_F(UnsupportedRate, WritesNothingCountsAndSaysSoTwice)
{
	// 96000 has no row, so nothing is written and the result is 1. One counted warning and one
	// uncounted warning are printed. The decoded rate stays at what the registers already gave,
	// 16000.
	EXPECT_EQ(1, call("ti_set_sampling_rate", { 96000 }));
	EXPECT_TRUE(writes().empty());
	EXPECT_EQ("<4>I2C WrErr(1): Sample rate 96000d not supported\n<4>Rate 96000 unsupported\n",
		  klog());
	EXPECT_NE(std::string::npos, proc().find("Internal write errors: 1\n"));
	EXPECT_NE(std::string::npos, summary().find("Computed sample rate:   16000\n"));
}

TEST_F(UnsupportedRate, BusFailureMakesTheResultNonZero)
{
	// The first byte write fails, and a negative result reaches the caller.
	sim_fail_xfers(1u << SIM_XFER_WRITE_BYTE_DATA, 1, -EIO);
	EXPECT_LT(call("ti_set_sampling_rate", { 8000 }), 0);
}
