// The application's icon for the window process's window: the packaged PNG, decoded by libpng.
#include "graphics/icon.h"

#include <SDL.h>
#include <png.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace graph::icon {

extern const unsigned char kPng[];
extern const std::size_t kPngSize;

void Set(SDL_Window* window, bool small) {
  // Kept between calls so the PNG is decoded once; `pixels` stays empty after a failure, so the
  // next call tries again.
  static std::vector<unsigned char> pixels;
  static png_image image;
  if (pixels.empty()) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, kPng, kPngSize)) return;
    // Must be set before the size is taken: PNG_IMAGE_SIZE depends on it, and libpng converts to
    // these four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
      png_image_free(&image);
      // Otherwise the next call would take the unfinished buffer for a decoded picture.
      pixels.clear();
      return;
    }
  }
  int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  const unsigned char* rgba = pixels.data();
  std::vector<unsigned char> halved;
  if (small && w >= 2 && h >= 2) {
    // Each pixel the mean of a 2 x 2 block, its colour weighted by its opacity.
    const int hw = w / 2, hh = h / 2;
    halved.resize(static_cast<std::size_t>(hw) * static_cast<std::size_t>(hh) * 4);
    for (int y = 0; y < hh; ++y) {
      for (int x = 0; x < hw; ++x) {
        int sum[4] = {0, 0, 0, 0};
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const unsigned char* p =
                rgba + (static_cast<std::size_t>(2 * y + dy) * w + 2 * x + dx) * 4;
            // One opaque pixel of red 200 among three clear ones sums to 51000 over an opacity of
            // 255: red stays 200, not darkened to 50, and opacity becomes 63.
            for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3];
            sum[3] += p[3];
          }
        }
        unsigned char* out = &halved[(static_cast<std::size_t>(y) * hw + x) * 4];
        for (int c = 0; c < 3; ++c)
          out[c] = static_cast<unsigned char>(sum[3] ? sum[c] / sum[3] : 0);
        out[3] = static_cast<unsigned char>(sum[3] / 4);
      }
    }
    w = hw;
    h = hh;
    rgba = halved.data();
  }
  // The surface borrows the pixels rather than copying them, so `halved` is declared outside the
  // block above to outlive it.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), w, h,
                                                            32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  // SDL keeps its own copy of the icon, so the surface can go at once.
  SDL_FreeSurface(surface);
}

}  // namespace graph::icon
