/* live_rows MODULE [SECONDS]: plays a song on the sound card through the glassgarden library and
 * prints the position being heard each time the row changes (10 seconds by default). */
#include <glassgarden.h>
#include <stdio.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
static void sleep_ms(unsigned ms) { Sleep(ms); }
#else
#include <time.h>
/* Splits ms into whole seconds and nanoseconds: 2500 ms becomes 2 s and 500000000 ns. */
static void sleep_ms(unsigned ms) {
    struct timespec t;
    t.tv_sec = ms / 1000;
    t.tv_nsec = (long)(ms % 1000) * 1000000L;
    nanosleep(&t, NULL);
}
#endif

int main(int argc, char** argv) {
    /* Static because 16 MiB is too large for the stack; a longer file is loaded only up to its
       first 16 MiB. */
    static unsigned char data[16 << 20];
    char error[256];
    size_t size;
    /* A non-number reads as 0 seconds, so the loop below ends after its first poll. */
    double seconds = argc > 2 ? atof(argv[2]) : 10.0;
    FILE* file;
    vx_song* song;
    vx_position now;
    int last_order = -1, last_row = -1;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: live_rows MODULE [SECONDS]\n");
        return 2;
    }
    if ((file = fopen(argv[1], "rb")) == NULL) {
        fprintf(stderr, "live_rows: cannot read %s\n", argv[1]);
        return 1;
    }
    size = fread(data, 1, sizeof data, file);
    fclose(file);
    if ((song = vx_song_load(data, size, error, sizeof error)) == NULL) {
        fprintf(stderr, "live_rows: %s: %s\n", argv[1], error);
        return 1;
    }
    if (vx_song_play(song, error, sizeof error) != 0) {
        fprintf(stderr, "live_rows: %s\n", error);
        vx_song_free(song);
        return 1;
    }
    do {
        /* A 2 ms poll keeps each printed row close to the moment it is heard. */
        sleep_ms(2);
        vx_song_position(song, &now);
        /* Comparing the order as well catches a jump to the same row number in another order. */
        if (now.order != last_order || now.row != last_row) {
            printf("%9.3f s  order %3d  pattern %3d  row %3d\n", now.seconds, now.order,
                   now.pattern, now.row);
            fflush(stdout);
            last_order = now.order;
            last_row = now.row;
        }
    } while (now.seconds < seconds);
    vx_song_free(song);
    return 0;
}
