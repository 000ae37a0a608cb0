#pragma once
// Rendered pages (one SVG drawing in sheet millimetres each) turned into a PDF document at true size
// or a PNG image. The conversions return finished bytes; only the caller writes them, so no failure
// leaves a file behind.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress.hpp"
#include "base/result.hpp"
#include "export/export_error.hpp"
#include "model/document/command_records.hpp"

typedef struct _RsvgHandle RsvgHandle;

namespace sk::exports {

inline constexpr float kMaxSheetMm = 5000.0f;
inline constexpr float kPtPerMm = 2.8346457f;  // 72 / 25.4
inline constexpr float kMinDpi = 36.0f;
inline constexpr float kMaxDpi = 1200.0f;
inline constexpr std::int64_t kMaxPngSide = 16000;
inline constexpr const char* kExportCancelled = "Export abgebrochen";

// One page's SVG, parsed and ready to draw, with the extent the drawing is scaled from.
class ParsedPage {
  public:
    ParsedPage(RsvgHandle* handle, double width, double height);
    ParsedPage(ParsedPage&&) noexcept;
    ParsedPage& operator=(ParsedPage&&) noexcept;
    ~ParsedPage();

    RsvgHandle* handle() const { return handle_; }
    // The SVG's own width and height as the parser resolves them (CSS pixels).
    double width() const { return width_; }
    double height() const { return height_; }

  private:
    RsvgHandle* handle_ = nullptr;
    double width_ = 0.0;
    double height_ = 0.0;
};

// Checks the sheet size and parses the SVG; the page number (from 1) is only for messages.
Result<ParsedPage, ExportError> check_page_size(std::uint32_t page_number, const doc::PageSvg& page);
// Every page in order, or the first failure (later pages are not looked at).
Result<std::vector<ParsedPage>, ExportError> parse_page_svgs(const std::vector<doc::PageSvg>& pages,
                                                             const Progress& progress = {});

// One PDF page per sheet at true size; texts stay text with their fonts embedded. The title becomes
// the document title (none when empty), the creator is "Skarvell".
// The progress hears the pages parsed (stage "parse") and the pages drawn (stage "pages"); once it
// is cancelled the export stops at the next page or at cairo's next write and fails.
Result<std::string, ExportError> export_pdf_pages(const std::vector<doc::PageSvg>& pages,
                                                  std::string_view title, const Progress& progress = {});

// The PNG image of one page at dpi (36 to 1200) on an opaque white background.
Result<std::string, ExportError> export_png_page(const doc::PageSvg& page, float dpi);

// Pixel size of a sheet side at dpi: rounded half away from zero, at least 1.
std::int64_t png_pixels(float side_mm, float dpi);

}  // namespace sk::exports
