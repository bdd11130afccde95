// The mixer kernels compiled for processors with AVX2; the walk plan picks them at run time.
#if defined(__x86_64__)
#define WW_LANES_AVX2 1
#define WW_LANES_VARIANT lanes_avx2
#include "engine/mixer_lanes.cpp"
#endif
