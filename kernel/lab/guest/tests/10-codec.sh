#!/bin/sh
# The codec module on the MIPS kernel. i2c-stub plays the codec at 0x18, its register 0
# selecting page 0 or 1 of registers 1 to 127; aic31-codec loads (its unchanged source,
# built through the compatibility layer), finds the codec, configures it; aic31-calls calls
# its exports; the registers are read back with i2cget and i2cdump.
. /lab/lib.sh

modprobe i2c-dev
modprobe i2c-stub chip_addr=0x18 bank_reg=0 bank_mask=1 bank_start=1 bank_end=127
bus=$(i2c_bus "SMBus stub driver") || {
	lab_note "no i2c-stub adapter"
	exit 1
}
echo "  i2c-stub is adapter $bus"

reg() { i2cget -f -y "$bus" 0x18 "$1" b; }
present() { if [ -e "$1" ]; then echo present; else echo absent; fi; }
call() {
	echo "$1" >/proc/aic31_call && cat /proc/aic31_call
}
# expect_call CALL RESULT
expect_call() {
	expect "$1" "$(call "$1")" "$1 = $2"
}
# expect_regs WHAT REG=VALUE...: registers as i2cget reads them on the current page (hex).
expect_regs() {
	what=$1
	shift
	for rv in "$@"; do
		expect "$what: register ${rv%%=*}" "$(reg "${rv%%=*}")" "${rv#*=}"
	done
}
# The dump rows 00 to 70 of page 0, as i2cdump and the module's own dumps print them.
dump_rows() {
	i2cdump -f -y "$bus" 0x18 b | sed -n 's/^\([0-7]0: \(.. \)\{15\}..\).*/\1/p'
}
proc_rows() {
	sed -n 's/^\([0-7]0: \(.. \)\{15\}..\) $/\1/p' /proc/ti_tlv320
}

# The board configuration and 16 kHz, as the module leaves page 0 after loading.
cat >/tmp/rows-loaded <<'ROWS'
00: 00 00 44 91 20 1e 00 8a c0 01 00 01 00 00 00 80
10: 80 ff ff 7b 00 7b 7b 00 78 00 00 00 00 00 00 00
20: 00 00 00 00 00 c0 00 00 81 50 be 00 00 00 00 00
30: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
40: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
50: 00 00 00 00 00 00 09 00 00 00 00 00 00 09 00 00
60: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
70: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
ROWS

echo "== load"
klog_mark load
modprobe aic31-codec
klog_since load >/tmp/klog
show "kernel log" /tmp/klog
expect_line "reset pulse" /tmp/klog "panel latch 0xb190010c (codec reset assert) <- 0x2"
expect_line "reset pulse" /tmp/klog "panel latch 0xb1900108 (codec reset release) <- 0x2"
expect_no_line "no complaint" /tmp/klog "TI Codec"
dev=/sys/bus/i2c/devices/$bus-0018
expect "client device" "$(cat $dev/name 2>&1)" "ti_qvt_zorlan_codec"
expect "bound to" "$(basename "$(readlink $dev/driver)")" "ti_qvt_codec"
i2cdetect -y -r "$bus" 0x10 0x1f >/tmp/detect
show "i2cdetect" /tmp/detect
expect_line "0x18 in use by a driver" /tmp/detect "10: -- -- -- -- -- -- -- -- UU"

dump_rows >/tmp/rows
show "i2cdump, page 0" /tmp/rows
expect_lines "registers after load (i2cdump)" /tmp/rows </tmp/rows-loaded
cat /proc/ti_tlv320 >/tmp/proc
show "/proc/ti_tlv320" /tmp/proc
proc_rows >/tmp/rows
expect_lines "registers after load (/proc/ti_tlv320)" /tmp/rows </tmp/rows-loaded
for line in "TI TLV320AIC31 Register Config" "Internal write errors: 0" \
	"Current register page: 0" "Fsref divisor:          4" "Actual PLL P value:     1" \
	"Actual PLL R value:     1" "Actual PLL J value:     8" "Actual PLL D value:     1920" \
	"Computed PLL K value:   8.1920" "Computed sample rate:   16000" \
	"Sample size (bits):     16" "Dac Volume (L/R):       0/0" \
	"Dac Mute (L/R):         disabled/disabled" "LOP/M Gain(db) (L/R):   0/0" \
	"LOP/M Mute (L/R):       disabled/disabled"; do
	expect_line "/proc/ti_tlv320" /tmp/proc "$line"
done

echo "== exports"
modprobe aic31-calls
klog_mark calls
expect_call "ti_set_sampling_rate(44100)" 0
expect_regs "44.1 kHz" 0x02=0x00 0x04=0x1c 0x05=0x52 0x06=0x40 0x0b=0x01
expect_line "/proc/ti_tlv320" /proc/ti_tlv320 "Computed sample rate:   44100"
expect_line "/proc/ti_tlv320" /proc/ti_tlv320 "Computed PLL K value:   7.5264"
expect_call "ti_pll_program_reg_a(1,16,8)" 0
expect_regs "P 8, Q 16" 0x03=0x80
expect_call "ti_pll_program_reg_a(0,17,3)" 0
expect_regs "P 3, Q 17" 0x03=0x0b
expect_call "ti_pll_program_reg_c_and_d(10000)" 0
expect_regs "D out of range" 0x05=0x00 0x06=0x00
expect_call "ti_codec_rate_select(11)" 1
expect_regs "rate code refused" 0x02=0x00
expect_call "ti_left_dac_volume_ctrl(0,20)" 0
expect_regs "left volume 20" 0x2b=0x14
expect_call "ti_left_lopm_output_level_ctrl(9,1,0)" 0
expect_regs "left LOP/M level 9, muted, off" 0x56=0x90
i2cset -f -y "$bus" 0x18 0x5e 0xc6 b
i2cset -f -y "$bus" 0x18 0x0b 0xa1 b
expect_call "ti_get_mod_power_status()" 198
expect_call "ti_get_codec_overflow_status()" 160

echo "== pages"
expect_call "ti_change_page(1)" 0
expect_regs "on page 1" 0x00=0x01 0x03=0x00
expect_line "/proc/ti_tlv320" /proc/ti_tlv320 "Current register page: 1"
expect_no_line "no summary off page 0" /proc/ti_tlv320 "Fsref divisor"
expect_call "ti_change_page(2)" 1
expect_call "ti_codec_rate_select(6)" 0
expect_regs "a page-0 write from page 1 goes back first" 0x00=0x00 0x03=0x0b 0x02=0x66

call "ti_smbus_read()" >/dev/null
klog_since calls >/tmp/klog
show "kernel log" /tmp/klog
expect_line "counted warning" /tmp/klog "I2C WrErr(1): Invalid setting for PLL D(msb/lsb): 10000"
expect_line "counted warning" /tmp/klog "I2C WrErr(2): Invalid codec rate of 0xb"
expect_line "page warning" /tmp/klog "Failed to change page on TI Codec! Current page is 1"
expect_line "dump in the kernel log, one row a line" /tmp/klog \
	"00: 00 00 66 0b 1c 00 00 8a c0 01 00 a1 00 00 00 80"
expect_line "dump in the kernel log, one row a line" /tmp/klog \
	"50: 00 00 00 00 00 00 90 00 00 00 00 00 00 09 c6 00"
expect_line "/proc/ti_tlv320" /proc/ti_tlv320 "Internal write errors: 2"

echo "== software reset"
klog_mark reset
expect_call "ti_software_reset()" 1
klog_since reset >/tmp/klog
expect_line "reset pulse" /tmp/klog "(codec reset assert)"
expect_line "reset pulse" /tmp/klog "(codec reset release)"
sed -e 's/^00: .*/00: 00 00 44 91 20 1e 00 8a c0 01 00 01 00 00 00 80/' \
	-e 's/^20: .*/20: 00 00 00 00 00 c0 00 00 81 50 be 14 14 00 00 00/' \
	-e 's/^50: .*/50: 00 00 00 00 00 00 09 00 00 00 00 00 00 09 c6 00/' \
	/tmp/rows-loaded >/tmp/rows-reset
dump_rows >/tmp/rows
expect_lines "registers after the reset: configuration again, volume 20" /tmp/rows </tmp/rows-reset
expect_line "/proc/ti_tlv320" /proc/ti_tlv320 "Dac Volume (L/R):       20/20"
expect_line "/proc/ti_tlv320" /proc/ti_tlv320 "Computed sample rate:   16000"

echo "== unload"
klog_mark unload
rmmod aic31-calls
rmmod aic31-codec
klog_since unload >/tmp/klog
expect_line "reset pulse at unload" /tmp/klog "(codec reset assert)"
expect "/proc/ti_tlv320 after unload" "$(present /proc/ti_tlv320)" absent
expect "client device after unload" "$(present $dev)" absent

echo "== ignore=$bus,0x18"
klog_mark ignore
modprobe aic31-codec ignore="$bus,0x18"
cat /proc/ti_tlv320 >/tmp/proc
klog_since ignore >/tmp/klog
show "kernel log" /tmp/klog
expect_line "not attached" /tmp/klog "TI Codec not attached: register access refused"
expect "client device" "$(present $dev)" absent
expect "no registers in /proc/ti_tlv320" "$(proc_rows | wc -l)" 0
expect_line "/proc/ti_tlv320" /tmp/proc "Internal write errors: 0"
rmmod aic31-codec
