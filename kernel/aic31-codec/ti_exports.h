/*
 * ti_exports.h - the codec module's exports as a list, for code that calls them
 * by name: the user-space harness and the lab's test module.
 *
 *   #define ROW(fn, arity, kind) ...     kind: VALUE, or VOID when nothing comes back
 *   TI_EXPORTS(ROW)
 *
 * TI_ARGS_n spells the first n of an argument array a[] as a call's arguments.
 */
#ifndef TI_EXPORTS_H
#define TI_EXPORTS_H

/* name, number of arguments, whether a value comes back */
#define TI_EXPORTS(X)                                       \
	X(ti_change_page, 1, VALUE)                         \
	X(ti_smbus_read, 0, VOID)                           \
	X(ti_get_mod_power_status, 0, VALUE)                \
	X(ti_get_codec_overflow_status, 0, VALUE)           \
	X(ti_codec_rate_select, 1, VALUE)                   \
	X(ti_pll_program_reg_a, 3, VALUE)                   \
	X(ti_pll_program_reg_b, 1, VALUE)                   \
	X(ti_pll_program_reg_c_and_d, 1, VALUE)             \
	X(ti_set_pll_r, 1, VALUE)                           \
	X(ti_codec_datapath, 4, VALUE)                      \
	X(ti_serial_data_interface_control_reg_a, 5, VALUE) \
	X(ti_serial_data_interface_control_reg_b, 6, VALUE) \
	X(ti_serial_data_interface_control_reg_c, 1, VALUE) \
	X(ti_digital_filter_ctrl, 6, VALUE)                 \
	X(ti_dac_power_and_output_ctrl, 3, VALUE)           \
	X(ti_dac_output_switching_ctrl, 3, VALUE)           \
	X(ti_left_dac_volume_ctrl, 2, VALUE)                \
	X(ti_right_dac_volume_ctrl, 2, VALUE)               \
	X(ti_left_lopm_output_level_ctrl, 3, VALUE)         \
	X(ti_right_lopm_output_level_ctrl, 3, VALUE)        \
	X(ti_clock_gen_control, 2, VALUE)                   \
	X(ti_set_sampling_rate, 1, VALUE)                   \
	X(ti_init_zorlan_config, 0, VALUE)                  \
	X(ti_software_reset, 0, VALUE)

#define TI_ARGS_0
#define TI_ARGS_1 a[0]
#define TI_ARGS_2 a[0], a[1]
#define TI_ARGS_3 a[0], a[1], a[2]
#define TI_ARGS_4 a[0], a[1], a[2], a[3]
#define TI_ARGS_5 a[0], a[1], a[2], a[3], a[4]
#define TI_ARGS_6 a[0], a[1], a[2], a[3], a[4], a[5]

#endif
