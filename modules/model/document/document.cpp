/*
 * Connects the document record to the JSON layer in both directions. Both serialize overloads pass
 * through one template, so the pretty and the compact form fail in the same way. Reading goes to
 * the generic record reader, and write errors are turned into German text here.
 */
#include "model/document/document.hpp"

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"

namespace sk::doc {

namespace {

template <class W>
Result<void, WriteError> serialize_into(const Document& document, W& writer) {
    // A failed write returns here, so finish is not called on a half-written object.
    SK_TRY(write_json(writer, document));
    auto finished = writer.finish();
    // The writer's own error type is wrapped, so callers see one WriteError for both steps.
    if (!finished) return Err{WriteError{WriteFault::Sink, std::move(finished).error().sink}};
    return {};
}

}  // namespace

Result<void, WriteError> serialize_document(const Document& document, json::PrettyJsonWriter& writer) {
    return serialize_into(document, writer);
}

Result<void, WriteError> serialize_document(const Document& document, json::CompactJsonWriter& writer) {
    return serialize_into(document, writer);
}

Result<Document, ReadError> document_from_json_value(json::Value value) {
    return read_json_value<Document>(value);
}

std::string write_error_text(const WriteError& error) {
    switch (error.fault) {
        case WriteFault::NonFinite:
            return "Das Dokument enthält eine ungültige Zahl (unendlich oder keine Zahl) und kann so nicht "
                   "gespeichert werden.";
        case WriteFault::TooDeep:
            return "Das Dokument ist zu tief verschachtelt (mehr als 127 Ebenen) und kann so nicht "
                   "gespeichert "
                   "werden.";
        // Leaves the switch for the text below, which adds the sink's message if there is one.
        case WriteFault::Sink:
            break;
    }
    if (error.sink.message.empty()) return "Das Dokument konnte nicht geschrieben werden.";
    return "Das Dokument konnte nicht geschrieben werden: " + error.sink.message;
}

}  // namespace sk::doc
