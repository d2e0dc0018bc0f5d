/*
 * I2C core: driver registration, the standard address scan, client
 * bookkeeping and the SMBus helpers. One adapter exists, created at boot;
 * registering a driver offers it that adapter, removing the driver detaches
 * the driver's clients.
 */
#include <linux/errno.h>
#include <linux/i2c.h>
#include <linux/kernel.h>

#include "sim_internal.h"
#include "../../compat/legacy_i2c_scan.h"

/* Registered drivers form a singly linked list through driver->next, newest first, because
   i2c_register_driver pushes each one onto the head. */
static struct i2c_driver *drivers;
/* One-shot error for the next i2c_register_driver call. That call clears it whether or not it
   fails, so the registration after it goes through normally. */
static int register_fault;
/* One-shot error for the next i2c_attach_client call, consumed and cleared the same way as
   register_fault. */
static int attach_fault;

void sim_fail_attach(int err)
{
	attach_fault = err;
}

void sim_fail_driver_register(int err)
{
	register_fault = err;
}

void sim_i2c_reset(void)
{
	/* Only the list head is dropped. No driver is detached and no client is touched, so this
	   belongs with the adapter teardown rather than with a normal unload. */
	drivers = NULL;
	register_fault = 0;
	attach_fault = 0;
}

u32 i2c_get_functionality(struct i2c_adapter *adap)
{
	return adap->algo->functionality(adap);
}

int i2c_register_driver(struct module *owner, struct i2c_driver *driver)
{
	struct i2c_adapter *adap = sim_adapter();
	/* The fault is read and cleared before anything else. A failed registration therefore leaves
	   the list unchanged and never offers the adapter. */
	int err = register_fault;

	(void)owner;
	register_fault = 0;
	if (err)
		return err;
	driver->next = drivers;
	drivers = driver;
	/* The adapter is offered only when one exists and the driver has an attach hook. Registration
	   still succeeds without either. */
	if (adap && driver->attach_adapter)
		driver->attach_adapter(adap);
	return 0;
}

int i2c_del_driver(struct i2c_driver *driver)
{
	struct i2c_adapter *adap = sim_adapter();
	struct i2c_driver **link;
	struct i2c_client *client, *next;
	int err;

	/* The walk uses a pointer to the link itself, so unlinking works the same for the head and for
	   later nodes. A driver that is not on the list gives -EINVAL. */
	for (link = &drivers; *link && *link != driver; link = &(*link)->next)
		;
	if (!*link)
		return -EINVAL;
	for (client = adap ? adap->clients : NULL; client; client = next) {
		/* The next client is saved before detaching, because a detach hook that calls
		   i2c_detach_client rewrites this client's link. On the first failing detach the driver
		   stays registered, and clients detached before it stay detached. */
		next = client->next;
		if (client->driver != driver || !driver->detach_client)
			continue;
		err = driver->detach_client(client);
		if (err) {
			printk(KERN_ERR "i2c-core: detach_client [%s] failed at address 0x%02x\n",
			       client->name, client->addr);
			return err;
		}
	}
	*link = driver->next;
	return 0;
}

static int address_busy(struct i2c_adapter *adap, unsigned short addr)
{
	struct i2c_client *c;

	for (c = adap->clients; c; c = c->next)
		if (c->addr == addr)
			return 1;
	return 0;
}

int i2c_attach_client(struct i2c_client *client)
{
	struct i2c_adapter *adap = client->adapter;
	int err = attach_fault;

	/* As in registration, the pending fault is consumed first and wins over every other check. */
	attach_fault = 0;
	if (err)
		return err;
	/* Two clients may never share an address on one adapter. The second attach gets -EBUSY and is
	   not linked. */
	if (address_busy(adap, client->addr))
		return -EBUSY;
	client->usage_count = 0;
	client->next = adap->clients;
	adap->clients = client;
	return 0;
}

int i2c_detach_client(struct i2c_client *client)
{
	struct i2c_client **link;

	if (client->usage_count)
		return -EBUSY;
	for (link = &client->adapter->clients; *link; link = &(*link)->next) {
		if (*link == client) {
			*link = client->next;
			return 0;
		}
	}
	return -ENODEV;
}

/* Forced addresses first (kind = index of the force list), then the extra
 * probe pairs, then the driver's own addresses unless an ignore pair names
 * them. Probing a free address needs the quick command. */
int i2c_probe(struct i2c_adapter *adap, struct i2c_client_address_data *data,
	      int (*found)(struct i2c_adapter *, int, int))
{
	/* The scan receives address_busy as its busy test, so it sees the same client list that
	   i2c_attach_client checks. */
	return legacy_i2c_scan(adap, data, found, address_busy);
}

s32 i2c_smbus_xfer(struct i2c_adapter *adap, u16 addr, unsigned short flags, char read_write,
		   u8 command, int size, union i2c_smbus_data *data)
{
	return adap->algo->smbus_xfer(adap, addr, flags, read_write, command, size, data);
}

static s32 client_xfer(struct i2c_client *client, char read_write, u8 command, int size,
		       union i2c_smbus_data *data)
{
	return i2c_smbus_xfer(client->adapter, client->addr, (unsigned short)client->flags,
			      read_write, command, size, data);
}

s32 i2c_smbus_write_quick(struct i2c_client *client, u8 value)
{
	/* In a quick command the value itself travels as the read/write bit, and no data buffer is
	   passed. */
	return client_xfer(client, (char)value, 0, I2C_SMBUS_QUICK, NULL);
}

s32 i2c_smbus_read_byte(struct i2c_client *client)
{
	union i2c_smbus_data data;
	s32 rc = client_xfer(client, I2C_SMBUS_READ, 0, I2C_SMBUS_BYTE, &data);

	/* Negative results pass through as errors. A read byte is widened without sign, so 0xff
	   returns 255 and cannot look like an error. */
	return rc < 0 ? rc : data.byte;
}

s32 i2c_smbus_write_byte(struct i2c_client *client, u8 value)
{
	/* For a plain byte write the value travels in the command slot. */
	return client_xfer(client, I2C_SMBUS_WRITE, value, I2C_SMBUS_BYTE, NULL);
}

s32 i2c_smbus_read_byte_data(struct i2c_client *client, u8 command)
{
	union i2c_smbus_data data;
	s32 rc = client_xfer(client, I2C_SMBUS_READ, command, I2C_SMBUS_BYTE_DATA, &data);

	return rc < 0 ? rc : data.byte;
}

s32 i2c_smbus_write_byte_data(struct i2c_client *client, u8 command, u8 value)
{
	union i2c_smbus_data data;

	data.byte = value;
	return client_xfer(client, I2C_SMBUS_WRITE, command, I2C_SMBUS_BYTE_DATA, &data);
}

s32 i2c_smbus_read_i2c_block_data(struct i2c_client *client, u8 command, u8 *values)
{
	union i2c_smbus_data data;
	s32 rc;
	int i, n;

	/* block[0] holds the number of bytes asked for. After the transfer it holds the number
	   delivered, which is clamped to I2C_SMBUS_BLOCK_MAX. For example, if block[0] comes back as
	   5, block[1..5] are copied and the call returns 5. values must have room for
	   I2C_SMBUS_BLOCK_MAX bytes. */
	data.block[0] = I2C_SMBUS_BLOCK_MAX;
	rc = client_xfer(client, I2C_SMBUS_READ, command, I2C_SMBUS_I2C_BLOCK_DATA, &data);
	if (rc < 0)
		return rc;
	n = data.block[0] > I2C_SMBUS_BLOCK_MAX ? I2C_SMBUS_BLOCK_MAX : data.block[0];
	for (i = 0; i < n; i++)
		values[i] = data.block[i + 1];
	return n;
}
