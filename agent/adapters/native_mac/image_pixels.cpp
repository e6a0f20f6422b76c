#include "adapters/native_mac/image_pixels.h"

#include <cstdint>
#include <vector>

#include "adapters/native_mac/cf_ref.h"

namespace ombrix::mac {
namespace {

constexpr std::size_t kContextBytesPerPixel = 4;

// An sRGB context of `width` x `height` over `rgbx`, bytes R, G, B, unused.
CfRef<CGContextRef> rgbx_context(std::vector<std::uint8_t>& rgbx, std::size_t width,
                                 std::size_t height) {
  const auto space = CfRef<CGColorSpaceRef>::adopt(CGColorSpaceCreateWithName(kCGColorSpaceSRGB));
  if (!space) return {};
  return CfRef<CGContextRef>::adopt(CGBitmapContextCreate(
      rgbx.data(), width, height, 8, width * kContextBytesPerPixel, space.get(),
      static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipLast) | kCGBitmapByteOrder32Big));
}

}  // namespace

CGImageRef draw_on_pixels(CGImageRef image, const std::function<void(desktop::PixelView)>& draw) {
  const std::size_t width = CGImageGetWidth(image);
  const std::size_t height = CGImageGetHeight(image);
  if (width == 0 || height == 0) return nullptr;
  std::vector<std::uint8_t> rgbx(width * height * kContextBytesPerPixel);
  const CfRef<CGContextRef> context = rgbx_context(rgbx, width, height);
  if (!context) return nullptr;
  CGContextDrawImage(context.get(),
                     CGRect{{0, 0}, {static_cast<CGFloat>(width), static_cast<CGFloat>(height)}},
                     image);
  draw({rgbx.data(), width, height, width * kContextBytesPerPixel, kContextBytesPerPixel});
  // The image is a copy: the context's memory goes when this returns.
  return CGBitmapContextCreateImage(context.get());
}

}  // namespace ombrix::mac
