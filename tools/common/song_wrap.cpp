#include "tools/common/song_wrap.h"

#include "player/channel_state.h"
#include "player/module_player.h"

namespace {

// Whether the next row is a pattern loop going back to its start mark: more of the same pass.
bool LoopJumpAhead(const ModulePlayer& p) {
    if (p.orderPos != p.currentOrder) return false;
    for (uint32_t i = 0; i < p.channelCount; ++i) {
        const ChannelState& channel = p.channels[i];
        if (channel.loopCount != 0 && channel.loopDone == 0 && channel.loopRowStart == p.nextRowPtr)
            return true;
    }
    return false;
}

}  // namespace

bool SongWrapsAtNextRow(const ModulePlayer& p) {
    if (p.rowTickCount == 0) return false;  // the song's first row is still to come
    if (p.restartPending == 1) return true;
    if (p.rowRepeat == 1) return false;  // the current row plays again
    return p.orderPos == 0 && p.nextRow == 0 && !LoopJumpAhead(p);
}
