/*
 * Creates a ModulePlayer and loads the image into it, destroying and freeing the player when the
 * load fails.
 */
#include "player/create_module_player.h"

#include "memory/object.h"
#include "player/module_player.h"

ModulePlayer* CreateModulePlayer(uint8_t* image, uint32_t imageSize) {
    ModulePlayer* player = NewObject<ModulePlayer>();
    if (player == nullptr) return nullptr;
    if (player->load(image, imageSize)) return player;
    player->destroy(DestroyAndFree);
    return nullptr;
}
