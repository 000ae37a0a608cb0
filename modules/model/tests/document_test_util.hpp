#pragma once
// Shared pieces of the document record tests: reading a record from JSON text and writing it
// back in the compact or the pretty form.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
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

// A fixture of tests/data, found by the folder the build was made from, so the tests read it from
// wherever they are started. A missing one ends the test with its path, not with a crash later.
inline std::string fixture(const std::string& name) {
    const std::string path = std::string(SK_MODEL_TEST_DATA) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace sk::doc::testkit
