#pragma once
// "document.json" as bytes: the plan file reads a document from the entry's text and writes a
// document into the entry without blanks. The pretty form, one member per line, is the readable
// text of the same document for people and tests.

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/document/document.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

namespace sk::doc {

struct DocumentJsonError {
    enum class Stage : std::uint8_t { Parse, Read };
    Stage stage = Stage::Read;
    // The parser's text with its position ("expected `,` or `}` at line 3 column 7"), or the
    // reading message ("missing field `meta`").
    std::string message;
};

// Parses the text (nesting bounded as every parse) and reads the document from it.
Result<Document, DocumentJsonError> read_document_json(std::string_view text);

// Streams the document's pretty text into the sink.
Result<void, WriteError> write_document_json(const Document& document, json::ByteSink& sink);

// The pretty text as one string (tests and small documents; files stream through a sink).
Result<std::string, WriteError> document_json_text(const Document& document);

// The text a plan file holds: no blanks at all. Every reader of JSON, older versions of this
// program included, reads it as it reads the pretty text, and it costs a third of the pretty
// text's bytes where a drawing brings millions of points.
Result<void, WriteError> write_document_file_json(const Document& document, json::ByteSink& sink);
Result<std::string, WriteError> document_file_text(const Document& document);

}  // namespace sk::doc
