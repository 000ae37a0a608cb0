#pragma once
// The root of a plan document and its two entry points: streaming it out as the pretty
// "document.json" text, and building it from a parsed JSON value.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/document/entity.hpp"
#include "model/document/errors.hpp"
#include "model/document/object_info.hpp"
#include "model/document/page.hpp"
#include "model/json/value.hpp"
#include "model/json/writer.hpp"

namespace sk::doc {

struct DocumentMeta {
    std::string title;
    std::string created;
    std::string modified;
    std::string app_version;
    friend bool operator==(const DocumentMeta&, const DocumentMeta&) = default;
};

struct Asset {
    std::string mime;
    std::string data;  // standard base64; empty inside a plan file, whose entries hold the bytes
    friend bool operator==(const Asset&, const Asset&) = default;
};

struct CustomSymbol {
    std::string id;
    std::string name;
    std::vector<Entity> children;
    std::optional<ObjectInfo> info;
    friend bool operator==(const CustomSymbol&, const CustomSymbol&) = default;
};

enum class FindingStatus : std::uint8_t { Open, Done, Note };

struct Finding {
    std::string id;
    std::string page_id;
    double x = 0.0;
    double y = 0.0;
    std::uint32_t number = 0;
    std::string title;
    std::string note;
    FindingStatus status = FindingStatus::Open;
    std::vector<std::string> photos;
    std::string created;
    std::string author;
    friend bool operator==(const Finding&, const Finding&) = default;
};

struct WalkRef {
    std::string server;
    std::int64_t id = 0;
    std::string token;
    std::int64_t since = 0;
    friend bool operator==(const WalkRef&, const WalkRef&) = default;
};

struct Document {
    std::uint32_t schema_version = 1;
    DocumentMeta meta;
    std::vector<Page> pages;
    std::map<std::string, Asset, std::less<>> assets;  // ascending byte order of the ids
    std::vector<CustomSymbol> custom_symbols;
    std::optional<std::vector<std::string>> shared_title_fields;
    std::vector<Finding> findings;
    std::optional<WalkRef> walk;
    friend bool operator==(const Document&, const Document&) = default;
};

// Writes the document as one pretty JSON object and finishes the writer. Fails with the sink's
// error, or as soon as the text would hold what the document's own reader refuses (a float member
// that is not finite, nesting deeper than a parse accepts); what already reached the sink stays
// there, which is why files are written through a temporary file.
Result<void, WriteError> serialize_document(const Document& document, json::PrettyJsonWriter& writer);
// The same without blanks: the form a plan file holds.
Result<void, WriteError> serialize_document(const Document& document, json::CompactJsonWriter& writer);

// Builds a document from a parsed JSON value (document view), taking over its texts.
Result<Document, ReadError> document_from_json_value(json::Value value);

}  // namespace sk::doc
