// The allocation counter, compiled once into each executable that links tidefire_alloc_count.
#include "tools/alloc_count/alloc_count_definitions.h"
