#pragma once
// The one error of every export conversion (pages to PDF and PNG, DXF, tables). Each value carries
// everything its German display text needs; the command layer shows that text as it comes.

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/atomic_file.hpp"

namespace sk::exports {

struct ExportError {
    enum class Kind : std::uint8_t {
        Svg,      // a page's SVG text could not be read
        Pdf,      // the PDF writer failed
        Image,    // the PNG image could not be made
        Dxf,      // the DXF file could not be written
        Invalid,  // the input is not acceptable (sizes, resolution, table shape, workbook writer)
        Io,       // the system refused a file write
    };
    Kind kind = Kind::Invalid;
    std::uint32_t page = 0;  // Svg only: counted from 1
    std::string message;     // the detail; for Io the system's error text

    static ExportError svg(std::uint32_t page, std::string message) {
        return {Kind::Svg, page, std::move(message)};
    }
    static ExportError pdf(std::string message) { return {Kind::Pdf, 0, std::move(message)}; }
    static ExportError image(std::string message) { return {Kind::Image, 0, std::move(message)}; }
    static ExportError dxf(std::string message) { return {Kind::Dxf, 0, std::move(message)}; }
    static ExportError invalid(std::string message) { return {Kind::Invalid, 0, std::move(message)}; }
    static ExportError io(std::string message) { return {Kind::Io, 0, std::move(message)}; }
};

// The complete German text the user sees.
std::string display_text(const ExportError& error);

// Why a file could not be written, naming the file the user chose: "Zugriff verweigert
// (/home/…/Plan.pdf)". The writer's own description names its temporary file beside the target,
// which the user never chose and never sees.
std::string write_failure_text(const IoError& error, const std::filesystem::path& target);

// The shortest decimal text that reads back as the same number ("420", "5000.5", "35.5"), never in
// exponent form; used wherever a message repeats a number the page sent.
std::string shortest_text(float value);
std::string shortest_text(double value);

}  // namespace sk::exports
