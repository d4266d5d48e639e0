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

void Set(SDL_Window* window) {
  static std::vector<unsigned char> pixels;
  static png_image image;
  if (pixels.empty()) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, kPng, kPngSize)) return;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
      png_image_free(&image);
      pixels.clear();
      return;
    }
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 32,
      static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace graph::icon
