/*
 * <asm/system.h> of the 2.6.20 kernels: the memory barriers, which newer
 * kernels keep in <asm/barrier.h>.
 */
#ifndef LEGACY_ASM_SYSTEM_H
#define LEGACY_ASM_SYSTEM_H

#include <asm/barrier.h>

#endif
