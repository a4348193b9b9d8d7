#pragma once

// What the program does once its frame is up: shows the banner (and, once the audio chain
// exists, builds it and plays the song for ever). Returns only when the set-up fails.
void MainSequence();
