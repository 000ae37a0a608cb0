#pragma once
// Reading records from JSON text (a file of ours rather than a command argument): a repeated key at
// any depth is an error, and every message ends with where reading stopped.

#include <string>

#include "base/result.hpp"
#include "model/document/errors.hpp"
#include "model/json/value.hpp"

namespace sk::cmd {

// Turns a value parsed in text order into the document view that the record engine reads: members
// sorted by key, a repeated key refused with "duplicate field `…` at line … column …".
Result<void, std::string> to_document_view(json::Value& value);

// A record reader's message, with its position when the value came from a text.
std::string read_error_text(const doc::ReadError& error, bool from_text);

}  // namespace sk::cmd
