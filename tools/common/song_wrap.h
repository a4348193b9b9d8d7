#pragma once

class ModulePlayer;

// Whether the player's next row tick plays order 0, row 0 anew: the song ran off its end or a
// command jumps back to its start, but not a pattern loop going back to its start mark. False
// before the song's first row.
bool SongWrapsAtNextRow(const ModulePlayer& player);
