/*
 * Turns the TI_EXPORTS list into a table of rows, each holding an export's name, its argument
 * count and a thunk that casts an untyped symbol pointer back to the export's own type and calls
 * it with arguments from a. A thunk reports either that the export returns nothing, or its result
 * widened to long long and whether that type is unsigned. Rows are found by name or by index.
 */
#include <string.h>

#include "ti_exports.h"
#include "ti_tlv320aic31.h"
#include "ti_calls.h"

/* The pointer gets the export's own type, so the compiler checks each call. */
#define TI_CALL(fn, n) ((__typeof__(&fn))sym)(TI_ARGS_##n)

#define TI_BODY_VOID(fn, n) \
	TI_CALL(fn, n);     \
	res.is_void = 1;
/* Casting -1 to an unsigned int result gives UINT_MAX, which is above 0, so is_unsigned is 1; for
   int it stays -1, giving 0. */
#define TI_BODY_VALUE(fn, n)                                   \
	{                                                      \
		__typeof__(TI_CALL(fn, n)) v = TI_CALL(fn, n); \
		res.is_unsigned = (__typeof__(v))-1 > 0;       \
		res.value = (long long)v;                      \
	}

/* TI_CALL appears twice in TI_BODY_VALUE, but __typeof__ does not evaluate. */
#define TI_DEFINE(fn, n, kind)                                                   \
	static struct ti_result call_##fn(void (*sym)(void), const long long *a) \
	{                                                                        \
		struct ti_result res = { 0, 0, 0 };                              \
		(void)a;                                                         \
		TI_BODY_##kind(fn, n) return res;                                \
	}
#define TI_ROW(fn, n, kind) { #fn, n, call_##fn },

TI_EXPORTS(TI_DEFINE)

static const struct ti_call calls[] = { TI_EXPORTS(TI_ROW) };

const struct ti_call *ti_call_find(const char *name)
{
	size_t i;

	for (i = 0; i < sizeof(calls) / sizeof(calls[0]); i++)
		if (strcmp(calls[i].name, name) == 0)
			return &calls[i];
	return NULL;
}

size_t ti_call_count(void)
{
	return sizeof(calls) / sizeof(calls[0]);
}

const struct ti_call *ti_call_at(size_t index)
{
	return index < ti_call_count() ? &calls[index] : NULL;
}

const char *aic31_module_path(void)
{
	return AIC31_MODULE_PATH;
}
