/* The colour reduction the GIF benchmark sets the library's against, written straightforwardly in C:
 * an octree of six levels that merges its deepest, newest node while it holds more leaves than
 * wanted, its leaves' average colours as the palette, and Floyd-Steinberg error diffusion left to
 * right with a linear search for the nearest entry (least squared distance, the lowest index of
 * equals). */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum { Depth = 6 };

typedef struct Node {
    int leaf;
    uint64_t count, red, green, blue;
    struct Node* next;
    struct Node* child[8];
} Node;

typedef struct {
    Node* root;
    Node* reducible[Depth];
    int leaves;
} Tree;

static Node* NewNode(Tree* t, int level) {
    Node* n = calloc(1, sizeof(Node));
    if (level == Depth) {
        n->leaf = 1;
        ++t->leaves;
    } else {
        n->next = t->reducible[level];
        t->reducible[level] = n;
    }
    return n;
}

static void Reduce(Tree* t) {
    int level = Depth - 1;
    while (level > 0 && !t->reducible[level]) --level;
    Node* n = t->reducible[level];
    if (!n) return;
    t->reducible[level] = n->next;
    int children = 0;
    for (int i = 0; i < 8; ++i) {
        Node* c = n->child[i];
        if (!c) continue;
        n->count += c->count;
        n->red += c->red;
        n->green += c->green;
        n->blue += c->blue;
        free(c);
        n->child[i] = NULL;
        ++children;
    }
    n->leaf = 1;
    t->leaves -= children - 1;
}

static void Add(Tree* t, int maxColours, uint8_t r, uint8_t g, uint8_t b) {
    Node** slot = &t->root;
    for (int level = 0;; ++level) {
        if (!*slot) *slot = NewNode(t, level);
        Node* n = *slot;
        if (n->leaf) {
            ++n->count;
            n->red += r;
            n->green += g;
            n->blue += b;
            break;
        }
        const int shift = 7 - level;
        slot = &n->child[((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1)];
    }
    while (t->leaves > maxColours) Reduce(t);
}

static void Collect(const Node* n, uint8_t (*palette)[3], int* count) {
    if (!n) return;
    if (n->leaf) {
        palette[*count][0] = (uint8_t)(n->count ? n->red / n->count : 0);
        palette[*count][1] = (uint8_t)(n->count ? n->green / n->count : 0);
        palette[*count][2] = (uint8_t)(n->count ? n->blue / n->count : 0);
        ++*count;
        return;
    }
    for (int i = 0; i < 8; ++i) Collect(n->child[i], palette, count);
}

static void Free(Node* n) {
    if (!n) return;
    for (int i = 0; i < 8; ++i) Free(n->child[i]);
    free(n);
}

static int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

/* Reduces width x height pixels of blue, green, red bytes (rows Stride bytes apart) to at most 256
 * colours: Out receives an index a pixel, Palette the colours (red, green, blue); gives their count. */
int PeerReduce(const uint8_t* bgr, int width, int height, int stride, uint8_t* out, uint8_t (*palette)[3]) {
    Tree tree = {0};
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = bgr + (size_t)y * stride;
        for (int x = 0; x < width; ++x, p += 3) Add(&tree, 256, p[2], p[1], p[0]);
    }
    int count = 0;
    Collect(tree.root, palette, &count);
    Free(tree.root);

    int* errors = calloc((size_t)(width + 2) * 3 * 2, sizeof(int));
    int* here = errors;
    int* below = errors + (size_t)(width + 2) * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = bgr + (size_t)y * stride;
        memset(below, 0, (size_t)(width + 2) * 3 * sizeof(int));
        for (int x = 0; x < width; ++x, p += 3) {
            int want[3];
            for (int c = 0; c < 3; ++c) want[c] = Clamp(p[2 - c] + here[(x + 1) * 3 + c] / 16);
            int best = 0, bestDistance = 0x7FFFFFFF;
            for (int i = 0; i < count; ++i) {
                const int dr = want[0] - palette[i][0], dg = want[1] - palette[i][1], db = want[2] - palette[i][2];
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            out[(size_t)y * width + x] = (uint8_t)best;
            for (int c = 0; c < 3; ++c) {
                const int e = want[c] - palette[best][c];
                here[(x + 2) * 3 + c] += 7 * e;
                below[x * 3 + c] += 3 * e;
                below[(x + 1) * 3 + c] += 5 * e;
                below[(x + 2) * 3 + c] += e;
            }
        }
        int* t = here;
        here = below;
        below = t;
    }
    free(errors);
    return count;
}
