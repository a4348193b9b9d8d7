/* render_to_wav MODULE OUT.wav SECONDS: renders a song (VXmu, XM or MOD) into a 16-bit stereo WAV
 * file at 44.1 kHz through the glassgarden library alone. */
#include <glassgarden.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Stores the low 16 bits of value low byte first, whatever the host's byte order. */
static void put16(unsigned char* at, unsigned value) {
    at[0] = (unsigned char)(value & 0xFF);
    at[1] = (unsigned char)((value >> 8) & 0xFF);
}

/* Little-endian 32-bit store: the low half goes at at, the high half at at + 2. */
static void put32(unsigned char* at, unsigned long value) {
    put16(at, (unsigned)(value & 0xFFFF));
    put16(at + 2, (unsigned)((value >> 16) & 0xFFFF));
}

/* The canonical 44-byte header of a PCM WAV file. */
static void wav_header(unsigned char header[44], unsigned long data_bytes) {
    /* block is the bytes per frame, 2 channels of 2 bytes each, so the byte rate is VX_RATE times
       4. */
    const unsigned channels = 2, bits = 16, block = channels * bits / 8;
    header[0] = 'R', header[1] = 'I', header[2] = 'F', header[3] = 'F';
    /* The RIFF size counts what follows its own field: the 36 remaining header bytes plus the
       sample data. */
    put32(header + 4, 36 + data_bytes);
    header[8] = 'W', header[9] = 'A', header[10] = 'V', header[11] = 'E';
    header[12] = 'f', header[13] = 'm', header[14] = 't', header[15] = ' ';
    put32(header + 16, 16);
    put16(header + 20, 1); /* PCM */
    put16(header + 22, channels);
    put32(header + 24, VX_RATE);
    put32(header + 28, (unsigned long)VX_RATE * block);
    put16(header + 32, block);
    put16(header + 34, bits);
    header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
    put32(header + 40, data_bytes);
}

/* Reads a whole file into a malloc buffer that the caller frees; NULL when opening, seeking,
   allocating or reading fails. */
static unsigned char* read_file(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    unsigned char* data = NULL;
    long length;
    if (file == NULL) return NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) >= 0 &&
        fseek(file, 0, SEEK_SET) == 0) {
        /* An empty file still gets one byte, so a NULL here means only that allocation failed. */
        data = (unsigned char*)malloc(length > 0 ? (size_t)length : 1);
        if (data != NULL && fread(data, 1, (size_t)length, file) != (size_t)length) {
            free(data);
            data = NULL;
        }
        *size = (size_t)length;
    }
    fclose(file);
    return data;
}

int main(int argc, char** argv) {
    enum { Chunk = 4096 };
    static int16_t samples[Chunk * 2];
    unsigned char header[44], bytes[Chunk * 4];
    char error[256];
    size_t size = 0, done = 0, frames, i;
    unsigned char* data;
    vx_song* song;
    FILE* out;
    double seconds;
    int ok = 1;

    /* A non-number reads as 0 seconds; the one-billion-frame cap keeps frames times 4 plus 36
       inside the 32-bit WAV size fields. */
    if (argc != 4 || (seconds = atof(argv[3])) < 0 || seconds * VX_RATE > 1.0e9) {
        fprintf(stderr, "usage: render_to_wav MODULE OUT.wav SECONDS\n");
        return 2;
    }
    /* With VX_RATE at 44100, 2.5 seconds rounds to 110250 frames. */
    frames = (size_t)llround(seconds * VX_RATE);
    if ((data = read_file(argv[1], &size)) == NULL) {
        fprintf(stderr, "render_to_wav: cannot read %s\n", argv[1]);
        return 1;
    }
    song = vx_song_load(data, size, error, sizeof error);
    free(data);
    if (song == NULL) {
        fprintf(stderr, "render_to_wav: %s: %s\n", argv[1], error);
        return 1;
    }
    if ((out = fopen(argv[2], "wb")) == NULL) {
        fprintf(stderr, "render_to_wav: cannot write %s\n", argv[2]);
        vx_song_free(song);
        return 1;
    }
    wav_header(header, (unsigned long)frames * 4);
    ok = fwrite(header, 1, sizeof header, out) == sizeof header;
    while (ok && done < frames) {
        /* At most Chunk frames per pass, the capacity of samples and bytes. */
        size_t n = frames - done < Chunk ? frames - done : Chunk;
        vx_song_render(song, samples, n);
        /* WAV samples are little-endian whatever the machine. */
        for (i = 0; i < n * 2; ++i) put16(bytes + i * 2, (unsigned)(uint16_t)samples[i]);
        /* Counts whole 4-byte frames written; a short write ends the loop. */
        ok = fwrite(bytes, 4, n, out) == n;
        done += n;
    }
    /* A failed close can lose buffered data, so it counts as a write failure too. */
    if (fclose(out) != 0) ok = 0;
    vx_song_free(song);
    if (!ok) {
        fprintf(stderr, "render_to_wav: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
