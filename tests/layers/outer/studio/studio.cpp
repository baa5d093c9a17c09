// The studio and the benchmarks are peers.
#include "bench/texture_memory.h"
