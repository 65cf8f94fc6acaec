#pragma once
// stb_image's GIF reader (libstb-dev), compiled into the one benchmark program that includes this,
// and its frame loop: every frame decoded and composed into its canvas, as a player shows it.
#include <cstdint>
#include <cstring>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb_image.h>
#pragma GCC diagnostic pop

inline void StbComposeEveryFrame(const std::vector<uint8_t>& file) {
    stbi__context s;
    stbi__start_mem(&s, file.data(), int(file.size()));
    stbi__gif g;
    std::memset(&g, 0, sizeof(g));
    int comp = 0;
    for (stbi_uc* u = stbi__gif_load_next(&s, &g, &comp, 4, nullptr); u && u != reinterpret_cast<stbi_uc*>(&s);
         u = stbi__gif_load_next(&s, &g, &comp, 4, nullptr)) {
    }
    STBI_FREE(g.out);
    STBI_FREE(g.history);
    STBI_FREE(g.background);
}
