#pragma once
// Shared pieces of the document record tests: reading a record from JSON text and writing it
// back in the compact or the pretty form.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

namespace sk::doc::testkit {

// The text view keeps repeated keys, which no document value holds; it reaches the engine's
// duplicate test.
enum class View { Sorted, Text };

inline json::Value parse_or_die(std::string_view text, View view = View::Sorted) {
    json::ParseOptions options;
    options.order = view == View::Text ? json::MemberOrder::Text : json::MemberOrder::Sorted;
    auto v = json::parse(text, options);
    if (!v) {
        ADD_FAILURE() << "test input does not parse: " << v.error().text() << "\n" << text;
        return {};
    }
    return std::move(v).value();
}

// The reading message, or "" when the record reads.
template <class T>
std::string read_message(std::string_view text, View view = View::Sorted) {
    auto r = read_json_value<T>(parse_or_die(text, view));
    return r ? std::string() : r.error().message;
}

template <class T>
std::string compact(const T& value) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    auto r = write_json(w, value);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(w.finish().ok());
    return out;
}

template <class T>
std::string pretty(const T& value) {
    std::string out;
    json::StringSink sink(out);
    json::PrettyJsonWriter w(sink);
    auto r = write_json(w, value);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(w.finish().ok());
    return out;
}

// Reads the text as T and writes it back compactly; a reading error comes back as its message.
template <class T>
std::string reread(std::string_view text) {
    auto r = read_json_value<T>(parse_or_die(text));
    if (!r) return "error: " + r.error().message;
    return compact(*r);
}

inline std::string fixture(const std::string& name) {
    const char* root = std::getenv("SKARVELL_SOURCE_DIR");
    const std::string path = std::string(root ? root : ".") + "/modules/model/tests/data/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "missing fixture " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace sk::doc::testkit
