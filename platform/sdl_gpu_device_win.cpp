// Windows always has Direct3D, SDL's first renderer there (WARP stands in without a GPU).
#include "platform/sdl_gpu_device.h"

bool HasGpuDevice() { return true; }
