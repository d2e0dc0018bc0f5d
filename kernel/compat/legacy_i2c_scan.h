/*
 * legacy_i2c_scan.h - the 2.6.20 i2c_probe walk over a driver's address lists, shared
 * by the user-space kernel stand-in (kernel/sim) and the compatibility layer for newer
 * kernels. The includer has the I2C declarations in scope and says, through `busy`,
 * whether an address already has a client.
 */
#ifndef LEGACY_I2C_SCAN_H
#define LEGACY_I2C_SCAN_H

typedef int (*legacy_i2c_found_fn)(struct i2c_adapter *, int, int);
typedef int (*legacy_i2c_busy_fn)(struct i2c_adapter *, unsigned short);

/* Is (bus, addr) among the adapter,address pairs of list? */
static inline int legacy_listed(const unsigned short *list, int bus, unsigned short addr)
{
	int i;

	for (i = 0; i + 1 < I2C_CLIENT_MAX_OPTS && list[i] != I2C_CLIENT_END; i += 2)
		if ((list[i] == bus || list[i] == ANY_I2C_BUS) && list[i + 1] == addr)
			return 1;
	return 0;
}

/* kind < 0: only when something acknowledges the SMBus quick command there. */
static inline int legacy_probe_address(struct i2c_adapter *adapter, int addr, int kind,
				       legacy_i2c_found_fn found, legacy_i2c_busy_fn busy)
{
	int err;

	if (addr < 0x03 || addr > 0x77)
		return -EINVAL;
	if (busy(adapter, (unsigned short)addr))
		return 0;
	if (kind < 0 &&
	    i2c_smbus_xfer(adapter, (u16)addr, 0, I2C_SMBUS_WRITE, 0, I2C_SMBUS_QUICK, NULL) < 0)
		return 0;
	err = found(adapter, addr, kind);
	return err == -ENODEV ? 0 : err;
}

/* Forced pairs first (kind is the index of their list), then the extra probe
 * pairs, then the driver's own addresses unless an ignore pair names them;
 * addresses not forced need the quick command. */
static inline int legacy_i2c_scan(struct i2c_adapter *adapter, struct i2c_client_address_data *data,
				  legacy_i2c_found_fn found, legacy_i2c_busy_fn busy)
{
	int bus = i2c_adapter_id(adapter);
	int i, kind, err;

	for (kind = 0; data->forces && data->forces[kind]; kind++) {
		const unsigned short *f = data->forces[kind];

		for (i = 0; i + 1 < I2C_CLIENT_MAX_OPTS && f[i] != I2C_CLIENT_END; i += 2) {
			if (f[i] != bus && f[i] != ANY_I2C_BUS)
				continue;
			err = legacy_probe_address(adapter, f[i + 1], kind, found, busy);
			if (err)
				return err;
		}
	}
	if (!i2c_check_functionality(adapter, I2C_FUNC_SMBUS_QUICK))
		return 0;
	for (i = 0; i + 1 < I2C_CLIENT_MAX_OPTS && data->probe[i] != I2C_CLIENT_END; i += 2) {
		if (data->probe[i] != bus && data->probe[i] != ANY_I2C_BUS)
			continue;
		err = legacy_probe_address(adapter, data->probe[i + 1], -1, found, busy);
		if (err)
			return err;
	}
	for (i = 0; i < I2C_CLIENT_MAX_OPTS && data->normal_i2c[i] != I2C_CLIENT_END; i++) {
		if (legacy_listed(data->ignore, bus, data->normal_i2c[i]))
			continue;
		err = legacy_probe_address(adapter, data->normal_i2c[i], -1, found, busy);
		if (err)
			return err;
	}
	return 0;
}

#endif
