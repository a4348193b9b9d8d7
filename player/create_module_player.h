#pragma once
#include <cstdint>

class ModulePlayer;

// Allocates and constructs a ModulePlayer on the current sound system and loads the module image
// into it (the image must stay in memory, writable and unchanged, while the player exists). Null
// when the allocation fails or the module is rejected; a rejected player is destroyed and freed.
ModulePlayer* CreateModulePlayer(uint8_t* image, uint32_t imageSize);
