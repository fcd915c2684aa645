/* All that the SDK's decoder needs of a C library. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* destination, const void* source, size_t length);

#ifdef __cplusplus
}
#endif
