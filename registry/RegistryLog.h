#ifndef REGISTRY_REGISTRYLOG_H
#define REGISTRY_REGISTRYLOG_H

#include "util/Logger.h"

// The driver table logs under the input category, like the touch plug-ins.
const int kRegistryLog = oidInput;

#endif
