#pragma once
// The one error of every import (DXF, DWG, raster images, SVG). Its display text is the complete
// German message the user sees; the command layer passes it on unchanged with code "import".

#include <string>

#include "base/atomic_file.hpp"

namespace sk::imp {

struct ImportError {
    enum class Kind {
        Io,       // the file could not be read; text is the system's description
        Dxf,      // the drawing is not a usable DXF (or DWG conversion failed)
        Image,    // a codec or the SVG parser refused the file
        Message,  // a limit; text is the whole message
    };
    Kind kind = Kind::Message;
    std::string text;

    std::string display() const;
};

inline ImportError io_import_error(const IoError& e) { return {ImportError::Kind::Io, e.message}; }
inline ImportError dxf_error(std::string text) { return {ImportError::Kind::Dxf, std::move(text)}; }
inline ImportError image_error(std::string text) { return {ImportError::Kind::Image, std::move(text)}; }
inline ImportError message_error(std::string text) { return {ImportError::Kind::Message, std::move(text)}; }

}  // namespace sk::imp
