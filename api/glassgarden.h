/* glass garden's player as a library: load a tracker song from memory, render it into a buffer or
 * play it on the sound card, and ask which row is being heard now.
 *
 * Usable from C99 and C++. Every operation takes a song handle; songs are independent of each
 * other, so several may be open at once (one of them playing live at a time is what the platform
 * output is meant for). A handle is used by one thread at a time. No operation throws, and nothing
 * the library allocates is handed to the caller to free, except the handle through vx_song_free.
 *
 * Audio is 16-bit signed stereo at VX_RATE frames per second, interleaved left, right. */
#ifndef GLASSGARDEN_H
#define GLASSGARDEN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VX_RATE 44100

typedef struct vx_song vx_song;

/* Where a song is: the order position, the pattern it plays, the row and the tick within the row,
 * and the frame (counted from the start of playback, VX_RATE per second) with its time. */
typedef struct vx_position {
    int order;
    int pattern;
    int row;
    int tick;
    int pass; /* times the song had returned to its start (by its end or a jump back) */
    uint64_t frame;
    double seconds;
    /* The peak level of each output channel over the tick being played, 0 to 1. */
    float peak_left;
    float peak_right;
} vx_position;

/* Loads a song from size bytes at data: a VXmu module, or a FastTracker 2 XM or ProTracker MOD
 * song (converted on load), told apart by their content. The bytes are copied. Null on failure,
 * with the reason in error (error_size bytes, always terminated; error may be null). */
vx_song* vx_song_load(const void* data, size_t size, char* error, size_t error_size);
/* Stops the song if it plays and frees it; null is ignored. */
void vx_song_free(vx_song* song);

/* The song's title ("" when it has none) and its source format: "VXmu", "XM" or "MOD". The texts
 * live as long as the song. */
const char* vx_song_title(const vx_song* song);
const char* vx_song_format(const vx_song* song);
/* The number of entries in the song's order list. */
int vx_song_order_count(const vx_song* song);
/* The length of one pass of the song in seconds (until it returns to its start), or -1 when it
 * does not return within ten minutes. The first call plays the song through silently. */
double vx_song_length(vx_song* song);

/* Renders the next frames frames into buffer (2 * frames samples) and returns frames; 0 while
 * the song plays live. The same samples as the vxrender tool for the same song. */
size_t vx_song_render(vx_song* song, int16_t* buffer, size_t frames);
/* Like vx_song_render, but gives the mix before its conversion to 16 bits: interleaved stereo
 * floats on the same scale, full scale 1.0, not clipped. */
size_t vx_song_render_float(vx_song* song, float* buffer, size_t frames);

/* Plays the song from its start on the platform's audio output (DirectSound on Windows, ALSA on
 * Linux). 0 on success; -1 with the reason in error when there is no usable audio device. */
int vx_song_play(vx_song* song, char* error, size_t error_size);
/* Live playback only: pause holds the music where it is (the output plays silence) and resume
 * goes on from the same frame. */
void vx_song_pause(vx_song* song);
void vx_song_resume(vx_song* song);
int vx_song_is_paused(const vx_song* song);
/* Ends live playback; the song is then rendered from its start again. */
void vx_song_stop(vx_song* song);
/* The music's volume, 0 (silent) to 255 (full, the default). */
void vx_song_set_volume(vx_song* song, int volume);
/* Ends the music after passes passes: when the song returns to its start for the passes-th time,
 * every voice stops at that tick's frame and silence follows (rendered or live); the position
 * then stays at order 0, row 0, tick 0 with the pass count reached. The frames before that end
 * are those of a song without an end.
 * 0 (the default) plays for ever. Kept across vx_song_play and vx_song_stop; set while the song
 * plays, a count already reached ends it at its next return to the start. -1 when passes is
 * negative, else 0. */
int vx_song_set_passes(vx_song* song, int passes);
/* Goes on at the first row of order position order (the next row tick plays it). 0 on success;
 * -1 when order is outside the order list. */
int vx_song_set_order(vx_song* song, int order);

/* Where the song is. Playing live: the frame leaving the speaker now, which the output's buffer
 * and the device's delay keep behind what was last rendered. Otherwise: the end of what was
 * rendered. Before the first tick the position is order 0, row 0, tick 0. */
void vx_song_position(vx_song* song, vx_position* position);

#ifdef __cplusplus
}
#endif

#endif
