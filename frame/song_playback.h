#pragma once
#include <cstdint>

class OutputDevice;

// Builds the audio chain on outputDevice (a DirectSoundSystem, which owns the device from here on;
// null stands for no device) and starts a ModulePlayer on the module image, which must stay in
// memory while the process lives. False when a step fails: what was built is then taken down
// again, its output thread first, so that nothing of it runs on while the frame shuts down and
// the heap under it is destroyed.
bool StartSongPlayback(OutputDevice* outputDevice, uint8_t* image, uint32_t imageSize);
