/*
 * Converts between JSON text and document records. Reading runs in two steps, parse and then
 * record building, and the stage in the error tells which one failed. Writing picks the pretty or
 * the compact writer over a sink, and the string versions wrap that same path.
 */
#include "model/document/document_json.hpp"

namespace sk::doc {

Result<Document, DocumentJsonError> read_document_json(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return Err{DocumentJsonError{DocumentJsonError::Stage::Parse, parsed.error().text()}};
    auto document = document_from_json_value(std::move(parsed).value());
    // Only the message is passed on; the ReadError's position is dropped.
    if (!document)
        return Err{DocumentJsonError{DocumentJsonError::Stage::Read, std::move(document).error().message}};
    return std::move(document).value();
}

Result<void, WriteError> write_document_json(const Document& document, json::ByteSink& sink) {
    json::PrettyJsonWriter writer(sink);
    return serialize_document(document, writer);
}

Result<std::string, WriteError> document_json_text(const Document& document) {
    std::string out;
    json::StringSink sink(out);
    // On failure the partly filled string is discarded and only the error is returned.
    SK_TRY(write_document_json(document, sink));
    return out;
}

Result<void, WriteError> write_document_file_json(const Document& document, json::ByteSink& sink) {
    json::CompactJsonWriter writer(sink);
    return serialize_document(document, writer);
}

Result<std::string, WriteError> document_file_text(const Document& document) {
    std::string out;
    json::StringSink sink(out);
    SK_TRY(write_document_file_json(document, sink));
    return out;
}

}  // namespace sk::doc
