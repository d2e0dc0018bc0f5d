/*
 * Declares the simulated I2C core: adapters that carry an algorithm of transfer and capability
 * callbacks, client drivers and clients kept on singly linked lists, the SMBus transfer constants
 * and calls, and the module parameters and address data a client driver scans with. The inline
 * helpers reach client data through the embedded device and test capability bits against what the
 * adapter reports.
 */
#ifndef SIM_LINUX_I2C_H
#define SIM_LINUX_I2C_H

#include <linux/types.h>
#include <linux/device.h>
#include <linux/moduleparam.h>

/* Forward declarations let the structures below point at one another before they are defined. */
struct module;
struct i2c_adapter;
struct i2c_client;

#define I2C_NAME_SIZE	    50
#define I2C_SMBUS_BLOCK_MAX 32

/* Adapter capabilities. */
#define I2C_FUNC_I2C		       0x00000001
/* Capability bits are independent, so masks combine them; the BYTE and BYTE_DATA masks below each
   need both the read and the write bit. */
#define I2C_FUNC_SMBUS_QUICK	       0x00010000
#define I2C_FUNC_SMBUS_READ_BYTE       0x00020000
#define I2C_FUNC_SMBUS_WRITE_BYTE      0x00040000
#define I2C_FUNC_SMBUS_READ_BYTE_DATA  0x00080000
#define I2C_FUNC_SMBUS_WRITE_BYTE_DATA 0x00100000
#define I2C_FUNC_SMBUS_READ_WORD_DATA  0x00200000
#define I2C_FUNC_SMBUS_WRITE_WORD_DATA 0x00400000
#define I2C_FUNC_SMBUS_READ_I2C_BLOCK  0x04000000
#define I2C_FUNC_SMBUS_WRITE_I2C_BLOCK 0x08000000
#define I2C_FUNC_SMBUS_BYTE	       (I2C_FUNC_SMBUS_READ_BYTE | I2C_FUNC_SMBUS_WRITE_BYTE)
#define I2C_FUNC_SMBUS_BYTE_DATA       (I2C_FUNC_SMBUS_READ_BYTE_DATA | I2C_FUNC_SMBUS_WRITE_BYTE_DATA)

/* SMBus transfer direction and kinds. */
#define I2C_SMBUS_WRITE		 0
#define I2C_SMBUS_READ		 1
#define I2C_SMBUS_QUICK		 0
#define I2C_SMBUS_BYTE		 1
#define I2C_SMBUS_BYTE_DATA	 2
#define I2C_SMBUS_WORD_DATA	 3
#define I2C_SMBUS_I2C_BLOCK_DATA 6

/* One buffer serves every transfer size: byte and word results share its first bytes, and a block
   read fills block. */
union i2c_smbus_data {
	u8 byte;
	u16 word;
	u8 block[I2C_SMBUS_BLOCK_MAX + 2]; /* [0] holds the length */
};

/* smbus_xfer performs one transfer for the adapter; functionality returns the I2C_FUNC_ bits it
   supports. */
struct i2c_algorithm {
	int (*smbus_xfer)(struct i2c_adapter *adap, u16 addr, unsigned short flags, char read_write,
			  u8 command, int size, union i2c_smbus_data *data);
	u32 (*functionality)(struct i2c_adapter *adap);
};

struct i2c_adapter {
	struct module *owner;
	unsigned int id;
	unsigned int class;
	const struct i2c_algorithm *algo;
	void *algo_data;
	int nr;
	char name[48];
	struct i2c_client *clients; /* attached clients, newest first */
};

struct i2c_driver {
	int id;
	unsigned int class;
	int (*attach_adapter)(struct i2c_adapter *adapter);
	int (*detach_adapter)(struct i2c_adapter *adapter);
	int (*detach_client)(struct i2c_client *client);
	struct device_driver driver;
	struct i2c_driver *next; /* registered drivers */
};

struct i2c_client {
	unsigned int flags;
	unsigned short addr;
	struct i2c_adapter *adapter;
	struct i2c_driver *driver;
	int usage_count;
	struct device dev;
	char name[I2C_NAME_SIZE];
	struct i2c_client *next; /* on the adapter's list */
};

/* Client data lives in the driver-data slot of the embedded device, so this returns whatever
   i2c_set_clientdata last stored there. */
static inline void *i2c_get_clientdata(struct i2c_client *client)
{
	return dev_get_drvdata(&client->dev);
}

static inline void i2c_set_clientdata(struct i2c_client *client, void *data)
{
	dev_set_drvdata(&client->dev, data);
}

static inline int i2c_adapter_id(struct i2c_adapter *adap)
{
	return adap->nr;
}

u32 i2c_get_functionality(struct i2c_adapter *adap);

/* Every requested bit must be offered: asking for I2C_FUNC_SMBUS_BYTE_DATA (0x00180000) from an
   adapter reporting only 0x00080000 leaves 0x00080000 after the AND, which differs from func, so
   the result is 0. */
static inline int i2c_check_functionality(struct i2c_adapter *adap, u32 func)
{
	return (func & i2c_get_functionality(adap)) == func;
}

int i2c_register_driver(struct module *owner, struct i2c_driver *driver);
int i2c_del_driver(struct i2c_driver *driver);

/* Registers the driver with a null owner module. */
static inline int i2c_add_driver(struct i2c_driver *driver)
{
	return i2c_register_driver((struct module *)0, driver);
}

int i2c_attach_client(struct i2c_client *client);
int i2c_detach_client(struct i2c_client *client);

/* Standard address scan. */
#define I2C_CLIENT_END	    0xfffeU
#define ANY_I2C_BUS	    0xffff
#define I2C_CLIENT_MAX_OPTS 48
/* Only the first three of the I2C_CLIENT_MAX_OPTS (48) entries get I2C_CLIENT_END; C zero-fills
   the other 45. */
#define I2C_CLIENT_DEFAULTS                                    \
	{                                                      \
		I2C_CLIENT_END, I2C_CLIENT_END, I2C_CLIENT_END \
	}

/* Each member points at an address list; forces is an array of such lists. */
struct i2c_client_address_data {
	unsigned short *normal_i2c;
	unsigned short *probe;
	unsigned short *ignore;
	unsigned short **forces;
};

int i2c_probe(struct i2c_adapter *adapter, struct i2c_client_address_data *address_data,
	      int (*found_proc)(struct i2c_adapter *, int, int));

/* The "probe", "ignore" and "force" parameters every client driver takes,
 * and the address data built from them and the driver's normal_i2c list. */
#define I2C_CLIENT_MODULE_PARM(var, desc)                                     \
	static unsigned short var[I2C_CLIENT_MAX_OPTS] = I2C_CLIENT_DEFAULTS; \
	static unsigned int var##_num;                                        \
	module_param_array(var, short, &var##_num, 0) MODULE_PARM_DESC(var, desc)

/* Expands at file scope in the driver, which must already define normal_i2c. Each parameter is a
   fixed array filled at load, with its count in the matching _num variable. No separator is needed
   between the pieces because each expands to a complete constructor function. forces ends with a
   null pointer. */
#define I2C_CLIENT_INSMOD                                                                      \
	I2C_CLIENT_MODULE_PARM(probe, "List of adapter,address pairs to scan additionally")    \
	I2C_CLIENT_MODULE_PARM(ignore, "List of adapter,address pairs not to scan")            \
	I2C_CLIENT_MODULE_PARM(force,                                                          \
			       "List of adapter,address pairs to boldly assume to be present") \
	static unsigned short *forces[] = { force, (unsigned short *)0 };                      \
	static struct i2c_client_address_data addr_data = {                                    \
		.normal_i2c = normal_i2c,                                                      \
		.probe = probe,                                                                \
		.ignore = ignore,                                                              \
		.forces = forces,                                                              \
	}

s32 i2c_smbus_xfer(struct i2c_adapter *adapter, u16 addr, unsigned short flags, char read_write,
		   u8 command, int size, union i2c_smbus_data *data);
s32 i2c_smbus_write_quick(struct i2c_client *client, u8 value);
s32 i2c_smbus_read_byte(struct i2c_client *client);
s32 i2c_smbus_write_byte(struct i2c_client *client, u8 value);
s32 i2c_smbus_read_byte_data(struct i2c_client *client, u8 command);
s32 i2c_smbus_write_byte_data(struct i2c_client *client, u8 command, u8 value);
/* Reads up to I2C_SMBUS_BLOCK_MAX registers from command on; returns the count. */
s32 i2c_smbus_read_i2c_block_data(struct i2c_client *client, u8 command, u8 *values);

#endif
