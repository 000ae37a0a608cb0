// The project file: its exact written form, the reader's texts for broken files, the size limit,
// and how plan paths are made absolute when read and relative when written.

#include "model/files/project.hpp"

#include <gtest/gtest.h>

#include "files_test_util.hpp"
#include "model/document/record_json.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

namespace sk::files {
namespace {

using testkit::slurp;
using testkit::spit;
using testkit::TempDir;

// Writes the text as P.skproj in dir and reads it through read_project. Repeated calls reuse the
// one file name, so a loop of cases needs only one folder, and relative plan paths in the text
// resolve against dir.
Result<Project, PlanFileError> read_text(const TempDir& dir, const std::string& text) {
    const auto path = dir / "P.skproj";
    spit(path, text);
    return read_project(path);
}

TEST(ProjectFile, WrittenForm) {
    TempDir dir;
    const auto path = dir / "Haus.skproj";
    Project p;
    p.schema_version = 0;  // always written as 1
    p.name = "Haus \"Süd\"";
    // The fields sit in a sorted map that compares bytes, so "Zeta" comes out before "address":
    // upper-case letters sort ahead of lower-case ones.
    p.fields = {{"object", "Rathaus"}, {"address", "Markt 1"}, {"Zeta", "z"}};
    // One path inside the project folder, one absolute path outside it and one in another
    // platform's form. The labels cover the three states that must stay distinct: nullopt leaves
    // the key out, an empty string is written as "", and text is written as it is.
    p.plans = {{(dir / "OG" / "B.skplan").string(), std::nullopt},
               {"/anderswo/EG.skplan", std::string()},
               {"C:\\Pläne\\KG.skplan", std::string("Keller")}};
    // The copy proves that write_project changes neither the version nor the plan paths in the
    // caller's object, though both differ in the file.
    const Project before = p;
    ASSERT_TRUE(write_project(p, path).ok());
    EXPECT_EQ(p, before);
    EXPECT_EQ(slurp(path),
              "{\n"
              "  \"schemaVersion\": 1,\n"
              "  \"name\": \"Haus \\\"Süd\\\"\",\n"
              "  \"fields\": {\n"
              "    \"Zeta\": \"z\",\n"
              "    \"address\": \"Markt 1\",\n"
              "    \"object\": \"Rathaus\"\n"
              "  },\n"
              "  \"plans\": [\n"
              "    {\n"
              "      \"path\": \"OG/B.skplan\"\n"
              "    },\n"
              "    {\n"
              "      \"path\": \"/anderswo/EG.skplan\",\n"
              "      \"label\": \"\"\n"
              "    },\n"
              "    {\n"
              "      \"path\": \"C:\\\\Pläne\\\\KG.skplan\",\n"
              "      \"label\": \"Keller\"\n"
              "    }\n"
              "  ]\n"
              "}");
    // A successful write leaves nothing but the target in the folder, so any helper file used on
    // the way must be gone.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"Haus.skproj"});

    // Reading it back gives the paths as they were in memory.
    auto back = read_project(path);
    ASSERT_TRUE(back.ok()) << back.error().display_text();
    // The version is the one value that does not survive the round trip: 0 in memory becomes 1 in
    // the file. OG/B.skplan is absolute again after reading and so equals the original path.
    Project expected = before;
    expected.schema_version = 1;
    EXPECT_EQ(*back, expected);

    // Writing to the same path also checks that an existing project is replaced completely. Empty
    // fields and plans are still written, as {} and [] on one line.
    Project empty;
    empty.name = "Leer";
    ASSERT_TRUE(write_project(empty, path).ok());
    EXPECT_EQ(slurp(path),
              "{\n  \"schemaVersion\": 1,\n  \"name\": \"Leer\",\n  \"fields\": {},\n  \"plans\": []\n}");
}

// The texts pin down which position an error reports. A wrong value points at its start (column 19
// for the version), a missing field at the closing brace of its object, a duplicate at the second
// key. An array may stand for an object, with the values in field order: fields and plans may be
// left off the end, but [1] lacks the name and a fifth element is too many. Unknown keys are
// skipped, and the first error in text order wins, as where name is 7 and the version "x".
TEST(ProjectFile, ReadingRules) {
    TempDir dir;
    struct Case {
        const char* text;
        std::string error;  // empty: reads
    } cases[] = {
        {R"({"schemaVersion": 1, "name": "P"})", ""},
        {R"({"schemaVersion": 0, "name": "P", "unknown": [1, {"x": 2}]})", ""},
        {R"([1, "P"])", ""},
        {R"([1, "P", {"a": "b"}, [["x.skplan", null]]])", ""},
        {R"({"schemaVersion": 1})", "missing field `name` at line 1 column 20"},
        {"{\"schemaVersion\": 1,\n \"name\": \"a\",\n \"name\": \"b\"}",
         "duplicate field `name` at line 3 column 2"},
        {R"({"schemaVersion": -1, "name": "P"})",
         "invalid value: integer `-1`, expected u32 at line 1 column 19"},
        {R"({"schemaVersion": 1.0, "name": "P"})",
         "invalid type: floating point `1.0`, expected u32 at line 1 column 19"},
        {R"({"schemaVersion": "1", "name": "P"})",
         "invalid type: string \"1\", expected u32 at line 1 column 19"},
        {R"({"name": 7, "schemaVersion": "x"})",
         "invalid type: integer `7`, expected a string at line 1 column 10"},
        {R"("P")", "invalid type: string \"P\", expected struct Project at line 1 column 1"},
        {R"([1])", "invalid length 1, expected struct Project with 4 elements at line 1 column 1"},
        {R"([1, "P", {}, [], 5])", "invalid length 5, expected fewer elements in array at line 1 column 1"},
        {R"({"schemaVersion": 1, "name": "P", "fields": {"a": 1}})",
         "invalid type: integer `1`, expected a string at line 1 column 51"},
        {R"({"schemaVersion": 1, "name": "P", "fields": []})",
         "invalid type: sequence, expected a map at line 1 column 45"},
        {R"({"schemaVersion": 1, "name": "P", "plans": {}})",
         "invalid type: map, expected a sequence at line 1 column 44"},
        {R"({"schemaVersion": 1, "name": "P", "plans": [{"label": "x"}]})",
         "missing field `path` at line 1 column 58"},
        {R"({"schemaVersion": 1, "name": "P", "plans": ["a"]})",
         "invalid type: string \"a\", expected struct ProjectPlan at line 1 column 45"},
        {R"({"schemaVersion": 1, "name": "P", "plans": [[]]})",
         "invalid length 0, expected struct ProjectPlan with 2 elements at line 1 column 45"},
        {R"({"schemaVersion": 1, "name": "P", "plans": [{"path": "a", "path": "b"}]})",
         "duplicate field `path` at line 1 column 59"},
        {R"({"schemaVersion": 1, "name": "P"} x)", "trailing characters at line 1 column 35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = read_text(dir, c.text);
        if (c.error.empty()) {
            // The streamed text is evaluated only when the expectation fails, so error() is not
            // called on a good result.
            EXPECT_TRUE(r.ok()) << r.error().display_text();
            continue;
        }
        // ASSERT leaves the whole test, not just this case, so a text that wrongly reads hides the
        // results of the cases after it.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().display_text(),
                  "Keine gültige Skarvell-Datei: keine gültige Projektdatei (" + c.error + ")");
    }
    // The brackets balance, so the syntax is fine, but 200 levels pass the parser's depth limit.
    // The nested arrays would not fit a plan either; the test demands that the depth is what gets
    // reported.
    auto deep = read_text(dir, R"({"schemaVersion": 1, "name": "P", "plans": )" + std::string(200, '[') +
                                   std::string(200, ']') + "}");
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(deep.error().message.find("recursion limit exceeded"), std::string::npos);

    // A file that cannot be opened is an Io error, kept apart from the errors for bad content.
    auto missing = read_project(dir / "none.skproj");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, PlanFileError::Kind::Io);
}

// Reading does not tidy the record: version 0 stays 0. A null label equals a missing one, and a
// plan may be an object or a [path, label] array. Repeated keys inside fields are allowed and the
// last one wins, so "a" ends as "3", whereas a repeated key of the record itself is refused.
TEST(ProjectFile, ValuesKeptAsRead) {
    TempDir dir;
    auto r = read_text(dir, R"({"plans": [{"path": "/a.skplan", "label": null}, ["/b.skplan", "B"]],
        "fields": {"z": "1", "a": "2", "a": "3"}, "name": "P", "schemaVersion": 0})");
    ASSERT_TRUE(r.ok()) << r.error().display_text();
    EXPECT_EQ(r->schema_version, 0u);
    EXPECT_EQ(r->name, "P");
    EXPECT_EQ(r->fields, (std::map<std::string, std::string, std::less<>>{{"a", "3"}, {"z", "1"}}));
    EXPECT_EQ(r->plans, (std::vector<ProjectPlan>{{"/a.skplan", std::nullopt}, {"/b.skplan", "B"}}));
}

// The command interface reads and writes the same records: compact, the version as held.
TEST(ProjectFile, CommandInterfaceForm) {
    // This route skips the file rules seen in write_project: version 0 is written as 0, and no
    // project folder is involved in the paths.
    auto value = json::parse(R"({"plans": [{"label": null, "path": "/a.skplan"}, ["/b.skplan", ""]],
        "name": "P", "schemaVersion": 0, "fields": {"b": "2", "a": "1"}})");
    ASSERT_TRUE(value.ok());
    auto project = doc::read_json_value<Project>(*value);
    ASSERT_TRUE(project.ok()) << project.error().message;
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    ASSERT_TRUE(doc::write_json(w, *project).ok());
    ASSERT_TRUE(w.finish().ok());
    // Keys come out in record order whatever their order in the input, fields are sorted, and a
    // null label disappears while an empty one stays.
    EXPECT_EQ(out, R"({"schemaVersion":0,"name":"P","fields":{"a":"1","b":"2"},)"
                   R"("plans":[{"path":"/a.skplan"},{"path":"/b.skplan","label":""}]})");
    // 4294967296 is one more than a u32 can hold. Here it is a plain value error without line and
    // column, since the text is already parsed; the file reader reports the same number as TooNew.
    auto wrong = json::parse(R"({"schemaVersion": 4294967296, "name": "P"})");
    ASSERT_TRUE(wrong.ok());
    auto refused = doc::read_json_value<Project>(*wrong);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "invalid value: integer `4294967296`, expected u32");
}

// Any of these versions above 1 must give TooNew, even those that do not fit the u32 field, so the
// check has to see the number before it is narrowed.
TEST(ProjectFile, SchemaVersions) {
    TempDir dir;
    for (const char* v : {"2", "4294967295", "4294967296", "18446744073709551615"}) {
        SCOPED_TRACE(v);
        auto r = read_text(dir, std::string(R"({"schemaVersion": )") + v + R"(, "name": "P"})");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, PlanFileError::Kind::TooNew);
        // Comparing as text shows lost bits: 4294967296 cut to 32 bits would appear as 0.
        EXPECT_EQ(std::to_string(r.error().found), v);
        EXPECT_EQ(r.error().supported, 1u);
    }
}

TEST(ProjectFile, SizeLimit) {
    TempDir dir;
    const std::string head = R"({"schemaVersion": 1, "name": "P"})";
    // Spaces after the object are valid JSON, so the padding changes only the size. The text is
    // exactly kProjectFileLimit bytes and must read; one more space must fail.
    const std::string at_limit = head + std::string(kProjectFileLimit - head.size(), ' ');
    EXPECT_TRUE(read_text(dir, at_limit).ok());
    auto over = read_text(dir, at_limit + " ");
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().display_text(), "Keine gültige Skarvell-Datei: Projektdatei ist zu groß");
}

// Relative paths are joined to the project's folder as text: "." and ".." stay in the result and
// are not resolved.
TEST(ProjectFile, PlanPathsMadeAbsoluteWhenRead) {
    TempDir dir;
    const std::string base = dir.path().string();
    struct Case {
        std::string in, out;
    } cases[] = {
        {"OG/B.skplan", base + "/OG/B.skplan"},
        {"B.skplan", base + "/B.skplan"},
        {"./B.skplan", base + "/./B.skplan"},
        {"../B.skplan", base + "/../B.skplan"},
        {"/abs/B.skplan", "/abs/B.skplan"},
        // Forms of another platform stay as written.
        {"C:\\Pläne\\A.skplan", "C:\\Pläne\\A.skplan"},
        {"C:/Pläne/A.skplan", "C:/Pläne/A.skplan"},
        {"C:A.skplan", "C:A.skplan"},
        {"\\Pläne\\A.skplan", "\\Pläne\\A.skplan"},
        {"\\\\server\\share\\A.skplan", "\\\\server\\share\\A.skplan"},
        {"\\\\?\\C:\\A.skplan", "\\\\?\\C:\\A.skplan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string escaped;
        // Doubles each backslash so that the JSON string yields c.in again. Nothing else is
        // escaped, so a case holding a quote or a control character would break the text.
        for (char ch : c.in) {
            if (ch == '\\') escaped += '\\';
            escaped += ch;
        }
        auto r =
            read_text(dir, R"({"schemaVersion": 1, "name": "P", "plans": [{"path": ")" + escaped + "\"}]}");
        ASSERT_TRUE(r.ok()) << r.error().display_text();
        EXPECT_EQ(r->plans.at(0).path, c.out);
    }
}

// Folders are compared part by part, not as text: doubled slashes and "." do not matter, and a
// sibling named base + "-other" is not inside base. The folder itself stays absolute, a path that
// is already relative is left alone, and ".." is carried over unresolved.
TEST(ProjectFile, PlanPathsMadeRelativeWhenWritten) {
    TempDir dir;
    const std::string base = dir.path().string();
    struct Case {
        std::string in, written;
    } cases[] = {
        {base + "/OG/B.skplan", "OG/B.skplan"},
        {base + "//OG/./B.skplan", "OG/B.skplan"},
        {base + "/./B.skplan", "B.skplan"},
        {base + "/../B.skplan", "../B.skplan"},
        {base, base},
        {base + "-other/B.skplan", base + "-other/B.skplan"},
        {"/andere/B.skplan", "/andere/B.skplan"},
        {"OG/B.skplan", "OG/B.skplan"},
        {"C:\\Pläne\\OG\\B.skplan", "C:\\Pläne\\OG\\B.skplan"},
    };
    // Letter case counts in folder names.
    std::string upper = base;
    // The cast to unsigned char is needed because toupper is undefined for negative values. The
    // temp path must contain a lower-case letter, or upper would equal base and its plan would be
    // written as relative.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto path = dir / "P.skproj";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Project p;
        p.name = "P";
        p.plans = {{c.in, std::nullopt}, {upper + "/B.skplan", std::nullopt}};
        ASSERT_TRUE(write_project(p, path).ok());
        // Looks at the raw JSON, because read_project would make the paths absolute again and hide
        // what was written.
        auto written = json::parse(slurp(path));
        ASSERT_TRUE(written.ok());
        const json::Array& plans = written->find("plans")->as_array();
        EXPECT_EQ(plans[0].find("path")->as_string(), c.written);
        EXPECT_EQ(plans[1].find("path")->as_string(), upper + "/B.skplan");
    }
}

TEST(ProjectFile, PathComponents) {
    using V = std::vector<std::string>;
    // The root is a part of its own; empty parts, inner "." and a trailing slash vanish.
    EXPECT_EQ(path_component_texts("/a//b/./c/"), (V{"/", "a", "b", "c"}));
    // A leading "." is kept, unlike one further on, and ".." does not cancel the part before it.
    EXPECT_EQ(path_component_texts("./a/../b"), (V{".", "a", "..", "b"}));
    EXPECT_EQ(path_component_texts("a/."), (V{"a"}));
    EXPECT_EQ(path_component_texts("/"), (V{"/"}));
    EXPECT_EQ(path_component_texts(""), (V{}));
    // A backslash does not separate, so a path from another platform is one single part.
    EXPECT_EQ(path_component_texts("C:\\x"), (V{"C:\\x"}));
}

TEST(ProjectFile, FailedWriteLeavesTheTarget) {
    TempDir dir;
    Project p;
    p.name = "P";
    // The parent folder does not exist, and writing must fail rather than create it.
    auto none = write_project(p, dir / "nope" / "P.skproj");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().kind, PlanFileError::Kind::Io);
    // A folder occupies the target name, so the file cannot take its place.
    std::filesystem::create_directory(dir / "P.skproj");
    auto folder = write_project(p, dir / "P.skproj");
    ASSERT_FALSE(folder.ok());
    // Shows at once that "nope" was not created and that neither failed write left a file behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"P.skproj"});
    EXPECT_TRUE(std::filesystem::is_directory(dir / "P.skproj"));
}

}  // namespace
}  // namespace sk::files
