/* Prints what Debian's giflib reads from GIF files: screen, and per image its geometry, colour
 * table size, graphic control values and colour indices. The GIF tests compare the library's
 * decoding with this output (tests/images/data/gif_reference.txt, made by make_gif_reference.sh). */
#include <gif_lib.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Frames above this many pixels are given by a 64-bit FNV-1a hash of their indices. */
#define MAX_LISTED_PIXELS 20000

static const char* BaseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int main(int argc, char** argv) {
    for (int a = 1; a < argc; ++a) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(argv[a], &error);
        if (!gif) {
            printf("file %s error %d\n", BaseName(argv[a]), error);
            continue;
        }
        if (DGifSlurp(gif) != GIF_OK) {
            printf("file %s error %d\n", BaseName(argv[a]), gif->Error);
            DGifCloseFile(gif, &error);
            continue;
        }
        printf("file %s ok\n", BaseName(argv[a]));
        printf("screen %d %d global %d\n", gif->SWidth, gif->SHeight, gif->SColorMap ? gif->SColorMap->ColorCount : 0);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage* im = &gif->SavedImages[i];
            const GifImageDesc* d = &im->ImageDesc;
            GraphicsControlBlock gcb;
            printf("image %d %d %d %d interlace %d local %d", d->Left, d->Top, d->Width, d->Height, d->Interlace ? 1 : 0,
                   d->ColorMap ? d->ColorMap->ColorCount : 0);
            if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK)
                printf(" gce %d %d %d\n", gcb.DelayTime, gcb.DisposalMode, gcb.TransparentColor);
            else
                printf(" gce none\n");
            const size_t n = (size_t)d->Width * (size_t)d->Height;
            if (n <= MAX_LISTED_PIXELS) {
                printf("pixels ");
                for (size_t p = 0; p < n; ++p) printf("%02x", im->RasterBits[p]);
                printf("\n");
            } else {
                uint64_t h = 14695981039346656037ull;
                for (size_t p = 0; p < n; ++p) h = (h ^ im->RasterBits[p]) * 1099511628211ull;
                printf("fnv1a64 %016llx\n", (unsigned long long)h);
            }
        }
        DGifCloseFile(gif, &error);
    }
    return 0;
}
