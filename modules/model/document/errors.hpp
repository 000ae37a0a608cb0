#pragma once
// Errors of reading and writing records. A reading error is one message text, built from the
// fixed templates ("missing field `{}`", "invalid type: {}, expected {}", ...); it names no path.
// The position says where in a JSON text reading stopped, when the value came from a text.

#include <cstdint>
#include <string>

#include "model/json/value.hpp"
#include "model/json/writer.hpp"

namespace sk::doc {

struct ReadError {
    std::string message;
    json::Position position{};
};

enum class WriteFault : std::uint8_t {
    Sink,       // the byte sink failed; `sink` holds its error
    NonFinite,  // a number that is not finite, which the document's reader would refuse
    TooDeep,    // nesting deeper than a JSON parse accepts, so the text could not be read back
};

struct WriteError {
    WriteFault fault = WriteFault::Sink;
    json::SinkError sink;
};

// The German text of a write failure, for the message of the command that failed.
std::string write_error_text(const WriteError& error);

}  // namespace sk::doc
