// Whether the machine has a graphics device that a hardware renderer could use.
#pragma once

// On Linux a GPU device node that a GL driver could use (Mesa's DRM nodes or NVIDIA's); without
// one, GL can only be emulated on the CPU. On Windows always: Direct3D is there.
bool HasGpuDevice();
