/*
 * aic31_calls.c - calls the aic31-codec module's exports by name, for tests
 * on a running kernel.
 *
 *   echo 'ti_codec_rate_select(4)' > /proc/aic31_call
 *   cat /proc/aic31_call          -> "ti_codec_rate_select(4) = 0"
 *
 * Arguments are integers (decimal, 0x hex or 0 octal), converted to each
 * parameter's type as a C caller's would be. Every call is also noted in the
 * kernel log. A write that names no export, or gives the wrong number of
 * arguments, fails with EINVAL.
 */
#include <linux/kernel.h>
#include <linux/module.h>
#include <linux/proc_fs.h>
#include <linux/string.h>
#include <linux/uaccess.h>

#include "ti_exports.h"
#include "ti_tlv320aic31.h"

MODULE_DESCRIPTION("Calls the aic31-codec exports by name");
MODULE_LICENSE("Proprietary");

#define CALL_MAX_ARGS 6
#define CALL_TEXT     128

struct call_result {
	int is_void;
	int is_unsigned;
	long long value;
};

#define CALL_BODY_VOID(fn, n) \
	fn(TI_ARGS_##n);      \
	res.is_void = 1;
#define CALL_BODY_VALUE(fn, n)                                   \
	{                                                        \
		__typeof__(fn(TI_ARGS_##n)) v = fn(TI_ARGS_##n); \
		res.is_unsigned = (__typeof__(v))-1 > 0;         \
		res.value = (long long)v;                        \
	}

/* fn appears twice in CALL_BODY_VALUE, but __typeof__ does not evaluate. */
#define CALL_DEFINE(fn, n, kind)                                \
	static struct call_result call_##fn(const long long *a) \
	{                                                       \
		struct call_result res = { 0, 0, 0 };           \
		(void)a;                                        \
		CALL_BODY_##kind(fn, n) return res;             \
	}
#define CALL_ROW(fn, n, kind) { #fn, n, call_##fn },

TI_EXPORTS(CALL_DEFINE)

static const struct {
	const char *name;
	int arity;
	struct call_result (*invoke)(const long long *args);
} calls[] = { TI_EXPORTS(CALL_ROW) };

static char last[CALL_TEXT + 32];
static DEFINE_MUTEX(call_lock);

/* "name(arg,...)" -> the export's row and its arguments; -EINVAL if not. */
static int parse(char *text, int *row, long long *args)
{
	char *open = strchr(text, '('), *close = strrchr(text, ')'), *arg, *rest;
	int i, n = 0;

	if (!open || !close || close < open || close[1] != '\0')
		return -EINVAL;
	*open = '\0';
	*close = '\0';
	for (i = 0; i < ARRAY_SIZE(calls) && strcmp(calls[i].name, strim(text)); i++)
		;
	if (i == ARRAY_SIZE(calls))
		return -EINVAL;
	*row = i;
	rest = open + 1;
	if (*strim(rest) != '\0') {
		while ((arg = strsep(&rest, ",")) != NULL) {
			if (n == CALL_MAX_ARGS || kstrtoll(strim(arg), 0, &args[n]))
				return -EINVAL;
			n++;
		}
	}
	return n == calls[i].arity ? 0 : -EINVAL;
}

static ssize_t call_write(struct file *file, const char __user *buf, size_t count, loff_t *ppos)
{
	char text[CALL_TEXT], shown[CALL_TEXT];
	long long args[CALL_MAX_ARGS] = { 0 };
	struct call_result res;
	int row, err;

	if (count >= sizeof(text))
		return -EINVAL;
	if (copy_from_user(text, buf, count))
		return -EFAULT;
	text[count] = '\0';
	strscpy(shown, strim(text), sizeof(shown));
	err = parse(strim(text), &row, args);
	if (err)
		return err;

	mutex_lock(&call_lock);
	res = calls[row].invoke(args);
	if (res.is_void)
		snprintf(last, sizeof(last), "%s\n", shown);
	else if (res.is_unsigned)
		snprintf(last, sizeof(last), "%s = %llu\n", shown, (unsigned long long)res.value);
	else
		snprintf(last, sizeof(last), "%s = %lld\n", shown, res.value);
	printk(KERN_INFO "aic31-call: %s", last);
	mutex_unlock(&call_lock);
	return count;
}

static ssize_t call_read(struct file *file, char __user *buf, size_t count, loff_t *ppos)
{
	ssize_t n;

	mutex_lock(&call_lock);
	n = simple_read_from_buffer(buf, count, ppos, last, strlen(last));
	mutex_unlock(&call_lock);
	return n;
}

static const struct proc_ops call_ops = {
	.proc_read = call_read,
	.proc_write = call_write,
	.proc_lseek = default_llseek,
};

static int __init calls_init(void)
{
	return proc_create("aic31_call", 0600, NULL, &call_ops) ? 0 : -ENOMEM;
}

static void __exit calls_exit(void)
{
	remove_proc_entry("aic31_call", NULL);
}

module_init(calls_init);
module_exit(calls_exit);
