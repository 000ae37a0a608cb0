#pragma once
// Raster images and SVG graphics as embedded assets of a plan. PNG and JPEG keep their bytes (only
// their header is read); every other raster format is decoded and stored as PNG. SVG is parsed and
// written back, so only what the parser understood (shapes, images, gradients, text as outlines)
// reaches the plan.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "io-import/import_error.hpp"
#include "model/document/command_records.hpp"

namespace sk::imp {

inline constexpr std::uint64_t kRasterFileLimit = 104'857'600;
inline constexpr std::uint64_t kSvgFileLimit = 10'485'760;
inline constexpr std::uint32_t kImageSideLimit = 20000;

// SVG when the extension is "svg" in any letter case, else a raster image.
Result<doc::ImportedImage, ImportError> load_image_file(const std::filesystem::path& path);
Result<doc::ImportedImage, ImportError> decode_image_to_data_uri(std::string_view bytes);
// Decoded pixels held at once: a picture with more is decoded shrunk by a whole factor (its
// widthPx and heightPx stay those of the file, which only give the aspect ratio). 64 million pixels
// are 256 MB at four bytes, against 1.6 GB for a picture of 20000 × 20000.
inline constexpr std::uint64_t kDecodedPixelBudget = 64'000'000;

struct ImageLimits {
    std::uint32_t side = kImageSideLimit;
    std::uint64_t pixels = kDecodedPixelBudget;
    std::uint64_t png_bytes = kRasterFileLimit;  // largest PNG made of a decoded picture
};

// The same with another bound on the sides (the fuzz target keeps its runs small with it).
Result<doc::ImportedImage, ImportError> decode_image_with_side_limit(std::string_view bytes,
                                                                     std::uint32_t side_limit);
Result<doc::ImportedImage, ImportError> decode_image_with_limits(std::string_view bytes,
                                                                 const ImageLimits& limits);
Result<doc::ImportedImage, ImportError> load_svg_file(const std::filesystem::path& path);
Result<doc::ImportedImage, ImportError> parse_svg(std::string_view bytes);

// Decoded pixels, 8 bits per channel, rows top to bottom without padding.
struct Pixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t channels = 0;  // 3 (RGB) or 4 (RGBA)
    std::string data;
};
Result<std::string, std::string> encode_png(const Pixels& pixels);

// A PNG or JPEG picture halved `steps` times (1 to 3), in RGBA: each side is ceil(side / 2^steps),
// the size that halving it step by step with rounding up gives, and each pixel the even average of
// the pixels it covers (a JPEG is decoded at that size by its own scaled decoding, which reads all
// its coded data but makes only the reduced pixels). The sizes of the whole picture come along. A
// JPEG with Exif data is refused: it may ask to be shown turned.
struct ReducedPicture {
    std::uint32_t full_width = 0;
    std::uint32_t full_height = 0;
    Pixels pixels;
};
Result<ReducedPicture, std::string> decode_reduced(std::string_view bytes, unsigned steps,
                                                   std::uint64_t pixel_budget = kDecodedPixelBudget);

}  // namespace sk::imp
