/*
 * linux-2.6.20.h - the kernel interfaces of the panel's Linux 2.6.20, on a
 * newer kernel.
 *
 * The out-of-tree build force-includes this header (Kbuild) when the kernel
 * it builds against is newer than 2.6.20, so that a module written for the
 * panel's kernel builds and runs with its source unchanged. What it maps:
 *
 *  - Legacy I2C client drivers. struct i2c_driver with attach_adapter and
 *    detach_client; struct i2c_client records that the driver allocates and
 *    fills itself; i2c_add_driver/i2c_del_driver, i2c_attach_client/
 *    i2c_detach_client, the i2c_probe address scan and the I2C_CLIENT_INSMOD
 *    parameters (probe, ignore, force); the SMBus calls on such a client,
 *    among them the three-argument I2C-block read. Registering a driver
 *    offers it every adapter present, as the old core did; each client it
 *    attaches is then published as a device of the newer driver model (bound
 *    to a driver of the same name) through the core's detect path.
 *  - Proc entries with page-buffer read handlers: create_proc_entry and the
 *    entry's read_proc, served through proc_create_data.
 *  - printk continuation: text without a trailing newline goes on in the
 *    next printk, as it did then (newer kernels start a new record).
 *  - <asm/system.h> (asm/system.h beside this header).
 *  - The panel's board registers: writel to the codec's reset latch pair is
 *    dropped, since no board this header serves has it, and noted in the
 *    kernel log.
 *
 * Only the kernel's non-GPL exports are used, so modules built on this need
 * not be GPL. Limits: adapters numbered 0 to LEGACY_MAX_ADAPTERS - 1 present
 * when the driver registers are offered (adapters added later are not), at
 * most LEGACY_MAX_CLIENTS clients per module, top-level proc entries only, and
 * read handlers that point *start into their page or leave it NULL.
 */
#ifndef LEGACY_LINUX_2_6_20_H
#define LEGACY_LINUX_2_6_20_H

/* Every kernel header the legacy module sources use comes in here first, so
 * that the renames at the end of this file touch only the module's code. */
#include <linux/version.h>
#include <linux/module.h>
#include <linux/moduleparam.h>
#include <linux/init.h>
#include <linux/kernel.h>
#include <linux/printk.h>
#include <linux/types.h>
#include <linux/errno.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <linux/i2c.h>
#include <linux/fs.h>
#include <linux/proc_fs.h>
#include <linux/delay.h>
#include <linux/mutex.h>
#include <linux/uaccess.h>
#include <linux/gfp.h>
#include <asm/io.h>
#include <asm/barrier.h>
#include <asm/page.h>

#if LINUX_VERSION_CODE <= KERNEL_VERSION(2, 6, 20)
#error "linux-2.6.20.h is for kernels newer than 2.6.20"
#endif

#define LEGACY_MAX_ADAPTERS 256
#define LEGACY_MAX_CLIENTS  8
#define LEGACY_NAME_SIZE    50

/*
 * I2C client drivers.
 */
struct legacy_i2c_client;

struct legacy_i2c_driver {
	int id;
	unsigned int class;
	int (*attach_adapter)(struct i2c_adapter *adapter);
	int (*detach_adapter)(struct i2c_adapter *adapter);
	int (*detach_client)(struct legacy_i2c_client *client);
	struct device_driver driver;

	/* The newer kernel's driver that publishes the clients, with the
	 * names and addresses of the clients attached when it registered. */
	struct i2c_driver real;
	struct i2c_device_id real_ids[LEGACY_MAX_CLIENTS + 1];
	unsigned short real_addrs[LEGACY_MAX_CLIENTS + 1];
};

struct legacy_i2c_client {
	unsigned int flags;
	unsigned short addr;
	struct i2c_adapter *adapter;
	struct legacy_i2c_driver *driver;
	int usage_count;
	char name[LEGACY_NAME_SIZE];
	void *clientdata;
};

struct i2c_client_address_data {
	unsigned short *normal_i2c;
	unsigned short *probe;
	unsigned short *ignore;
	unsigned short **forces;
};

#define ANY_I2C_BUS	    0xffff
#define I2C_CLIENT_MAX_OPTS 48
#define I2C_CLIENT_DEFAULTS                                    \
	{                                                      \
		I2C_CLIENT_END, I2C_CLIENT_END, I2C_CLIENT_END \
	}

/* The clients this module has attached, in attach order. */
static struct legacy_i2c_client *legacy_clients[LEGACY_MAX_CLIENTS] __maybe_unused;

static inline void legacy_i2c_set_clientdata(struct legacy_i2c_client *client, void *data)
{
	client->clientdata = data;
}

static inline void *legacy_i2c_get_clientdata(struct legacy_i2c_client *client)
{
	return client->clientdata;
}

static inline int legacy_address_busy(struct i2c_adapter *adapter, unsigned short addr)
{
	int i;

	for (i = 0; i < LEGACY_MAX_CLIENTS; i++)
		if (legacy_clients[i] && legacy_clients[i]->adapter == adapter &&
		    legacy_clients[i]->addr == addr)
			return 1;
	return 0;
}

/* The client keeps a reference on its adapter while attached. */
static inline int legacy_i2c_attach_client(struct legacy_i2c_client *client)
{
	int i;

	if (legacy_address_busy(client->adapter, client->addr))
		return -EBUSY;
	for (i = 0; i < LEGACY_MAX_CLIENTS && legacy_clients[i]; i++)
		;
	if (i == LEGACY_MAX_CLIENTS)
		return -ENOMEM;
	if (!i2c_get_adapter(i2c_adapter_id(client->adapter)))
		return -ENODEV;
	client->usage_count = 0;
	legacy_clients[i] = client;
	return 0;
}

static inline int legacy_i2c_detach_client(struct legacy_i2c_client *client)
{
	int i;

	if (client->usage_count)
		return -EBUSY;
	for (i = 0; i < LEGACY_MAX_CLIENTS; i++) {
		if (legacy_clients[i] == client) {
			legacy_clients[i] = NULL;
			i2c_put_adapter(client->adapter);
			return 0;
		}
	}
	return -ENODEV;
}

#include "legacy_i2c_scan.h"

static inline int legacy_i2c_probe(struct i2c_adapter *adapter,
				   struct i2c_client_address_data *data,
				   int (*found)(struct i2c_adapter *, int, int))
{
	return legacy_i2c_scan(adapter, data, found, legacy_address_busy);
}

/* The core's detect step, for the addresses of attached clients: names the
 * device after the client there, which the core then creates and binds. */
static __maybe_unused int legacy_publish_detect(struct i2c_client *probe,
						struct i2c_board_info *info)
{
	int i;

	for (i = 0; i < LEGACY_MAX_CLIENTS; i++) {
		struct legacy_i2c_client *c = legacy_clients[i];

		if (c && c->adapter == probe->adapter && c->addr == probe->addr) {
			strscpy(info->type, c->name, sizeof(info->type));
			return 0;
		}
	}
	return -ENODEV;
}

static __maybe_unused int legacy_publish_probe(struct i2c_client *client)
{
	return 0;
}

/* Names and addresses of the driver's clients, each once. */
static inline void legacy_publish_tables(struct legacy_i2c_driver *driver)
{
	int i, j, ids = 0, addrs = 0;

	memset(driver->real_ids, 0, sizeof(driver->real_ids));
	for (i = 0; i < LEGACY_MAX_CLIENTS; i++) {
		struct legacy_i2c_client *c = legacy_clients[i];
		char name[I2C_NAME_SIZE];

		if (!c || c->driver != driver)
			continue;
		strscpy(name, c->name, sizeof(name));
		for (j = 0; j < ids && strcmp(driver->real_ids[j].name, name); j++)
			;
		if (j == ids)
			strscpy(driver->real_ids[ids++].name, name, sizeof(name));
		for (j = 0; j < addrs && driver->real_addrs[j] != c->addr; j++)
			;
		if (j == addrs)
			driver->real_addrs[addrs++] = c->addr;
	}
	driver->real_addrs[addrs] = I2C_CLIENT_END;
}

static inline int legacy_detach_all(struct legacy_i2c_driver *driver)
{
	int i, err;

	for (i = 0; i < LEGACY_MAX_CLIENTS; i++) {
		struct legacy_i2c_client *c = legacy_clients[i];

		if (!c || c->driver != driver || !driver->detach_client)
			continue;
		err = driver->detach_client(c);
		if (err) {
			printk(KERN_ERR "i2c-core: detach_client [%s] failed at address 0x%02x\n",
			       c->name, c->addr);
			return err;
		}
	}
	return 0;
}

static inline int legacy_i2c_add_driver(struct legacy_i2c_driver *driver)
{
	int nr, err;

	for (nr = 0; nr < LEGACY_MAX_ADAPTERS && driver->attach_adapter; nr++) {
		struct i2c_adapter *adapter = i2c_get_adapter(nr);

		if (!adapter)
			continue;
		driver->attach_adapter(adapter);
		i2c_put_adapter(adapter);
	}

	legacy_publish_tables(driver);
	memset(&driver->real, 0, sizeof(driver->real));
	driver->real.driver.name = driver->driver.name;
	driver->real.class = I2C_CLASS_HWMON | I2C_CLASS_DDC | I2C_CLASS_SPD;
	driver->real.id_table = driver->real_ids;
	driver->real.address_list = driver->real_addrs;
	driver->real.detect = legacy_publish_detect;
	driver->real.probe_new = legacy_publish_probe;
	err = i2c_register_driver(THIS_MODULE, &driver->real);
	if (err)
		legacy_detach_all(driver);
	return err;
}

static inline int legacy_i2c_del_driver(struct legacy_i2c_driver *driver)
{
	i2c_del_driver(&driver->real);
	return legacy_detach_all(driver);
}

static inline s32 legacy_smbus_xfer(struct legacy_i2c_client *client, char read_write, u8 command,
				    int size, union i2c_smbus_data *data)
{
	return i2c_smbus_xfer(client->adapter, client->addr, (unsigned short)client->flags,
			      read_write, command, size, data);
}

static inline s32 legacy_i2c_smbus_read_byte_data(struct legacy_i2c_client *client, u8 command)
{
	union i2c_smbus_data data;
	s32 rc = legacy_smbus_xfer(client, I2C_SMBUS_READ, command, I2C_SMBUS_BYTE_DATA, &data);

	return rc < 0 ? rc : data.byte;
}

static inline s32 legacy_i2c_smbus_write_byte_data(struct legacy_i2c_client *client, u8 command,
						   u8 value)
{
	union i2c_smbus_data data;

	data.byte = value;
	return legacy_smbus_xfer(client, I2C_SMBUS_WRITE, command, I2C_SMBUS_BYTE_DATA, &data);
}

/* Up to I2C_SMBUS_BLOCK_MAX registers from command on; returns the count. */
static inline s32 legacy_i2c_smbus_read_i2c_block_data(struct legacy_i2c_client *client, u8 command,
						       u8 *values)
{
	union i2c_smbus_data data;
	s32 rc;
	int n;

	data.block[0] = I2C_SMBUS_BLOCK_MAX;
	rc = legacy_smbus_xfer(client, I2C_SMBUS_READ, command, I2C_SMBUS_I2C_BLOCK_DATA, &data);
	if (rc < 0)
		return rc;
	n = data.block[0] > I2C_SMBUS_BLOCK_MAX ? I2C_SMBUS_BLOCK_MAX : data.block[0];
	memcpy(values, &data.block[1], n);
	return n;
}

/* The client-detection parameters every legacy client driver takes, and the
 * address data built from them and the driver's normal_i2c list. */
#define I2C_CLIENT_MODULE_PARM(var, desc)                                     \
	static unsigned short var[I2C_CLIENT_MAX_OPTS] = I2C_CLIENT_DEFAULTS; \
	static unsigned int var##_num;                                        \
	module_param_array(var, short, &var##_num, 0);                        \
	MODULE_PARM_DESC(var, desc)

#define I2C_CLIENT_INSMOD                                                                       \
	I2C_CLIENT_MODULE_PARM(probe, "List of adapter,address pairs to scan additionally");    \
	I2C_CLIENT_MODULE_PARM(ignore, "List of adapter,address pairs not to scan");            \
	I2C_CLIENT_MODULE_PARM(force,                                                           \
			       "List of adapter,address pairs to boldly assume to be present"); \
	static unsigned short *forces[] = { force, NULL };                                      \
	static struct i2c_client_address_data addr_data = {                                     \
		.normal_i2c = normal_i2c,                                                       \
		.probe = probe,                                                                 \
		.ignore = ignore,                                                               \
		.forces = forces,                                                               \
	}

/*
 * Proc entries with page-buffer read handlers.
 */
typedef int(read_proc_t)(char *page, char **start, off_t off, int count, int *eof, void *data);

struct legacy_proc_dir_entry {
	const char *name;
	umode_t mode;
	struct module *owner;
	read_proc_t *read_proc;
	void *data;

	struct proc_dir_entry *real;
	struct legacy_proc_dir_entry *parent;
	struct legacy_proc_dir_entry *next;
	char name_buf[];
};

static struct legacy_proc_dir_entry *legacy_proc_entries __maybe_unused;

/* What the old kernel asked a handler for at most per call. */
#define LEGACY_PROC_BLOCK_SIZE (PAGE_SIZE - 1024)

/* The old read loop: a fresh page per call, the offset advanced by what the
 * handler delivered, until it sets eof or delivers nothing. */
static __maybe_unused ssize_t legacy_proc_read(struct file *file, char __user *buf, size_t nbytes,
					       loff_t *ppos)
{
	struct legacy_proc_dir_entry *e = pde_data(file_inode(file));
	char *page, *start;
	ssize_t total = 0;
	int eof = 0;

	if (!e->read_proc)
		return -EIO;
	page = (char *)__get_free_page(GFP_KERNEL);
	if (!page)
		return -ENOMEM;
	while (nbytes > 0 && !eof) {
		int count = nbytes < LEGACY_PROC_BLOCK_SIZE ? nbytes : LEGACY_PROC_BLOCK_SIZE;
		int n;

		start = NULL;
		n = e->read_proc(page, &start, (off_t)*ppos, count, &eof, e->data);
		if (n < 0) {
			if (total == 0)
				total = n;
			break;
		}
		if (n == 0)
			break;
		if (!start) {
			/* the whole text from the page's start: serve the window at *ppos */
			if (*ppos >= n)
				break;
			n -= (int)*ppos;
			if (n > count)
				n = count;
			start = page + *ppos;
		}
		if (start < page || n > count || start + n > page + PAGE_SIZE) {
			printk(KERN_ERR "proc: %s: read handler pointed outside its page\n",
			       e->name);
			if (total == 0)
				total = -EIO;
			break;
		}
		if (copy_to_user(buf, start, n)) {
			if (total == 0)
				total = -EFAULT;
			break;
		}
		*ppos += n;
		buf += n;
		nbytes -= n;
		total += n;
	}
	free_page((unsigned long)page);
	return total;
}

static const struct proc_ops legacy_proc_ops __maybe_unused = {
	.proc_read = legacy_proc_read,
	.proc_lseek = default_llseek,
};

static inline struct legacy_proc_dir_entry *
legacy_create_proc_entry(const char *name, umode_t mode, struct legacy_proc_dir_entry *parent)
{
	struct legacy_proc_dir_entry *e;

	e = kzalloc(sizeof(*e) + strlen(name) + 1, GFP_KERNEL);
	if (!e)
		return NULL;
	strcpy(e->name_buf, name);
	e->name = e->name_buf;
	e->mode = mode;
	e->parent = parent;
	e->real = proc_create_data(name, mode, parent ? parent->real : NULL, &legacy_proc_ops, e);
	if (!e->real) {
		kfree(e);
		return NULL;
	}
	e->next = legacy_proc_entries;
	legacy_proc_entries = e;
	return e;
}

static inline void legacy_remove_proc_entry(const char *name, struct legacy_proc_dir_entry *parent)
{
	struct legacy_proc_dir_entry **link;

	for (link = &legacy_proc_entries; *link; link = &(*link)->next) {
		struct legacy_proc_dir_entry *e = *link;

		if (e->parent == parent && strcmp(e->name, name) == 0) {
			remove_proc_entry(name, parent ? parent->real : NULL);
			*link = e->next;
			kfree(e);
			return;
		}
	}
}

/*
 * printk continuation.
 */
static int legacy_line_open __maybe_unused;

static __maybe_unused __printf(1, 0) int legacy_vprintk(const char *fmt, va_list args)
{
	size_t len = strlen(fmt);
	int open = legacy_line_open;
	struct va_format vaf;
	va_list copy;
	int n;

	if (len)
		legacy_line_open = fmt[len - 1] != '\n';
	if (!open)
		return vprintk(fmt, args);
	va_copy(copy, args);
	vaf.fmt = fmt;
	vaf.va = &copy;
	n = _printk(KERN_CONT "%pV", &vaf);
	va_end(copy);
	return n;
}

static __maybe_unused __printf(1, 2) int legacy_printk(const char *fmt, ...)
{
	va_list args;
	int n;

	va_start(args, fmt);
	n = legacy_vprintk(fmt, args);
	va_end(args);
	return n;
}

/*
 * The panel's board registers (uncached KSEG1 addresses): the latch pair on
 * the codec's reset line. No board this header serves has them, and there a
 * store to these addresses would reach whatever the board keeps at that
 * physical address (on Malta: the PCI memory window). The store is dropped
 * and noted, so that the log shows each reset pulse.
 */
#define LEGACY_PANEL_RESET_ASSERT  0xB190010CUL
#define LEGACY_PANEL_RESET_RELEASE 0xB1900108UL

static inline void legacy_writel(u32 value, volatile void __iomem *addr)
{
	unsigned long a = (unsigned long)addr;

	if (a == LEGACY_PANEL_RESET_ASSERT || a == LEGACY_PANEL_RESET_RELEASE) {
		_printk(KERN_INFO "legacy: panel latch %#lx (codec reset %s) <- %#x: "
				  "not on this board, dropped\n",
			a, a == LEGACY_PANEL_RESET_ASSERT ? "assert" : "release", value);
		return;
	}
	writel(value, addr);
}

/*
 * The module's names for all of the above. Everything a legacy module uses is
 * declared by now; from here on its code sees the old interfaces.
 */
#define i2c_driver     legacy_i2c_driver
#define i2c_client     legacy_i2c_client
#define proc_dir_entry legacy_proc_dir_entry
#undef i2c_add_driver
#define i2c_add_driver		      legacy_i2c_add_driver
#define i2c_del_driver		      legacy_i2c_del_driver
#define i2c_attach_client	      legacy_i2c_attach_client
#define i2c_detach_client	      legacy_i2c_detach_client
#define i2c_probe		      legacy_i2c_probe
#define i2c_set_clientdata	      legacy_i2c_set_clientdata
#define i2c_get_clientdata	      legacy_i2c_get_clientdata
#define i2c_smbus_read_byte_data      legacy_i2c_smbus_read_byte_data
#define i2c_smbus_write_byte_data     legacy_i2c_smbus_write_byte_data
#define i2c_smbus_read_i2c_block_data legacy_i2c_smbus_read_i2c_block_data
#undef I2C_NAME_SIZE
#define I2C_NAME_SIZE	  LEGACY_NAME_SIZE
#define create_proc_entry legacy_create_proc_entry
#define remove_proc_entry legacy_remove_proc_entry
#undef printk
#define printk	legacy_printk
#define vprintk legacy_vprintk
#undef writel
#define writel legacy_writel

#endif
