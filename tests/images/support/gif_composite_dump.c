/* Composes every frame that Debian's giflib reads from GIF files the way the picture class shows a
 * frame over the frames before it, and prints a 64-bit FNV-1a hash of the screen after each frame
 * (its pixels as 32-bit values blue, green, red, alpha in memory, premultiplied, rows top first),
 * with the loop count of the first looping block ("NETSCAPE2.0" or "ANIMEXTS1.0").
 * The GIF tests compare the library's composition with this output
 * (tests/images/data/gif_composite_reference.txt, made by make_gif_reference.sh).
 *
 * The rules, walked forward here: the screen covers the logical screen and every frame and starts
 * transparent black (all four bytes 0). Before frame k, the disposal of frame k - 1 (bits 2-4 of
 * its first graphic control block) applies: 2 clears its rectangle (the whole screen when it
 * covers the screen), 3 returns to the screen as it was before frame k - 1 was drawn, any other
 * value keeps it, and so does a frame k - 1 without graphic control. A frame then puts its
 * opaque pixels on the screen: alpha 255 and the colour of its local table, else of the global
 * table (black beyond the table's entries); pixels of the transparent index leave the screen as
 * it is. A frame without any colour table cannot be shown: the file is given as "nocolours". */
#include <gif_lib.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Screens above this many pixels are not composed ("toolarge"). */
#define MAX_SCREEN_PIXELS (1u << 26)

static const char* BaseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static uint64_t Fnv1a64(const uint32_t* pixels, size_t count) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) h = (h ^ ((pixels[i] >> (8 * b)) & 0xFF)) * 1099511628211ull;
    return h;
}

/* The first graphic control block in front of the image, or NULL. */
static const ExtensionBlock* ControlBlock(const SavedImage* im) {
    for (int i = 0; i < im->ExtensionBlockCount; ++i)
        if (im->ExtensionBlocks[i].Function == GRAPHICS_EXT_FUNC_CODE && im->ExtensionBlocks[i].ByteCount >= 4)
            return &im->ExtensionBlocks[i];
    return NULL;
}

/* The loop count of the first looping block among the blocks, or -1 (-2 when there is none at all). */
static int LoopCount(const ExtensionBlock* blocks, int count) {
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock* b = &blocks[i];
        if (b->Function != APPLICATION_EXT_FUNC_CODE || b->ByteCount != 11) continue;
        if (memcmp(b->Bytes, "NETSCAPE2.0", 11) != 0 && memcmp(b->Bytes, "ANIMEXTS1.0", 11) != 0) continue;
        for (int j = i + 1; j < count && blocks[j].Function == CONTINUE_EXT_FUNC_CODE; ++j)
            if ((blocks[j].Bytes[0] & 7) == 1 && blocks[j].ByteCount >= 3)
                return blocks[j].Bytes[1] | blocks[j].Bytes[2] << 8;
        return 0;
    }
    return -1;
}

static void PrintLoops(const GifFileType* gif) {
    for (int i = 0; i < gif->ImageCount; ++i) {
        const int loops = LoopCount(gif->SavedImages[i].ExtensionBlocks, gif->SavedImages[i].ExtensionBlockCount);
        if (loops >= 0) {
            printf("loops %d\n", loops);
            return;
        }
    }
    printf("loops none\n");
}

static void Compose(const char* path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif) return;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return;
    }
    int width = gif->SWidth, height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const GifImageDesc* d = &gif->SavedImages[i].ImageDesc;
        if (d->Left + d->Width > width) width = d->Left + d->Width;
        if (d->Top + d->Height > height) height = d->Top + d->Height;
    }
    printf("file %s screen %d %d frames %d", BaseName(path), width, height, gif->ImageCount);
    for (int i = 0; i < gif->ImageCount; ++i)
        if (!gif->SavedImages[i].ImageDesc.ColorMap && !gif->SColorMap) {
            printf(" nocolours\n");
            DGifCloseFile(gif, &error);
            return;
        }
    if ((uint64_t)width * (uint64_t)height > MAX_SCREEN_PIXELS) {
        printf(" toolarge\n");
        DGifCloseFile(gif, &error);
        return;
    }
    printf("\n");
    PrintLoops(gif);
    const size_t count = (size_t)width * (size_t)height;
    uint32_t* screen = calloc(count ? count : 1, 4);
    uint32_t* under = calloc(count ? count : 1, 4);    /* the screen before the frame just drawn */
    uint32_t* saved = calloc(count ? count : 1, 4);
    for (int k = 0; k < gif->ImageCount; ++k) {
        if (k > 0) {
            const SavedImage* prev = &gif->SavedImages[k - 1];
            const GifImageDesc* p = &prev->ImageDesc;
            const ExtensionBlock* gce = ControlBlock(prev);
            const int disposal = gce ? (gce->Bytes[0] >> 2) & 7 : -1;
            const int whole = p->Left == 0 && p->Top == 0 && p->Width == width && p->Height == height;
            if (disposal == 2 && whole) {
                memset(screen, 0, count * 4);
            } else if (disposal == 2) {
                for (int y = p->Top; y < p->Top + p->Height; ++y)
                    memset(screen + (size_t)y * width + p->Left, 0, (size_t)p->Width * 4);
            } else if (disposal == 3) {
                memcpy(screen, under, count * 4);
            }
        }
        memcpy(saved, screen, count * 4);
        const SavedImage* im = &gif->SavedImages[k];
        const GifImageDesc* d = &im->ImageDesc;
        const ColorMapObject* map = d->ColorMap ? d->ColorMap : gif->SColorMap;
        const ExtensionBlock* gce = ControlBlock(im);
        const int transparent = gce && (gce->Bytes[0] & 1) ? (uint8_t)gce->Bytes[3] : -1;
        for (int y = 0; y < d->Height; ++y)
            for (int x = 0; x < d->Width; ++x) {
                const int index = im->RasterBits[(size_t)y * d->Width + x];
                if (index == transparent) continue;
                uint32_t value = 0xFF000000u;
                if (index < map->ColorCount) {
                    const GifColorType c = map->Colors[index];
                    value |= (uint32_t)c.Red << 16 | (uint32_t)c.Green << 8 | c.Blue;
                }
                screen[(size_t)(d->Top + y) * width + d->Left + x] = value;
            }
        uint32_t* t = under;
        under = saved;
        saved = t;
        printf("frame %d fnv1a64 %016llx\n", k, (unsigned long long)Fnv1a64(screen, count));
    }
    free(screen);
    free(under);
    free(saved);
    DGifCloseFile(gif, &error);
}

int main(int argc, char** argv) {
    for (int a = 1; a < argc; ++a) Compose(argv[a]);
    return 0;
}
