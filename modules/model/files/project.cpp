#include "model/files/project.hpp"

#include <algorithm>

#include "base/atomic_file.hpp"
#include "model/json/describe.hpp"
#include "model/json/parse.hpp"

namespace sk::files {

namespace {

// ---- Reading the record -------------------------------------------------------------------

struct Failure {
    std::string message;
    json::Position position{};
};

template <class T>
using Read = Result<T, Failure>;

Failure invalid_type(const json::Value& v, std::string_view expected) {
    return {json::invalid_type(json::describe(v), expected), v.position()};
}

Read<std::string> read_text(const json::Value& v) {
    if (!v.is_string()) return Err{invalid_type(v, "a string")};
    return v.as_string();
}

// A version number: any non-negative integer when `wide` (the file reader judges large ones as
// too new itself), else one that fits 32 bits.
Read<std::uint64_t> read_version(const json::Value& v, bool wide) {
    if (v.is_uint() && (wide || v.as_uint() <= 0xFFFFFFFFu)) return v.as_uint();
    if (v.is_integer()) return Err{Failure{json::invalid_value(json::describe(v), "u32"), v.position()}};
    return Err{invalid_type(v, "u32")};
}

Read<std::map<std::string, std::string, std::less<>>> read_fields(const json::Value& v) {
    if (!v.is_object()) return Err{invalid_type(v, "a map")};
    std::map<std::string, std::string, std::less<>> out;
    for (const json::Member& m : v.as_object()) {
        auto text = read_text(m.value);
        if (!text) return Err{std::move(text).error()};
        out[m.key] = std::move(text).value();
    }
    return out;
}

Failure missing(std::string_view key, const json::Value& record) {
    return {json::missing_field(key), record.end_position()};
}

Failure bad_length(const json::Value& array, std::string_view expected) {
    return {json::invalid_length(array.as_array().size(), expected), array.end_position()};
}

Read<ProjectPlan> read_plan(const json::Value& v) {
    ProjectPlan plan;
    auto read_label = [&](const json::Value& l) -> Read<bool> {
        if (l.is_null()) return true;
        auto text = read_text(l);
        if (!text) return Err{std::move(text).error()};
        plan.label = std::move(text).value();
        return true;
    };
    if (v.is_object()) {
        bool has_path = false;
        bool has_label = false;
        for (const json::Member& m : v.as_object()) {
            if (m.key == "path") {
                if (has_path) return Err{Failure{json::duplicate_field("path"), m.key_position}};
                has_path = true;
                auto text = read_text(m.value);
                if (!text) return Err{std::move(text).error()};
                plan.path = std::move(text).value();
            } else if (m.key == "label") {
                if (has_label) return Err{Failure{json::duplicate_field("label"), m.key_position}};
                has_label = true;
                auto ok = read_label(m.value);
                if (!ok) return Err{std::move(ok).error()};
            }
        }
        if (!has_path) return Err{missing("path", v)};
        return plan;
    }
    if (v.is_array()) {
        const json::Array& a = v.as_array();
        if (a.empty()) return Err{bad_length(v, "struct ProjectPlan with 2 elements")};
        if (a.size() > 2) return Err{bad_length(v, "fewer elements in array")};
        auto text = read_text(a[0]);
        if (!text) return Err{std::move(text).error()};
        plan.path = std::move(text).value();
        if (a.size() == 2) {
            auto ok = read_label(a[1]);
            if (!ok) return Err{std::move(ok).error()};
        }
        return plan;
    }
    return Err{invalid_type(v, "struct ProjectPlan")};
}

Read<std::vector<ProjectPlan>> read_plans(const json::Value& v) {
    if (!v.is_array()) return Err{invalid_type(v, "a sequence")};
    std::vector<ProjectPlan> out;
    out.reserve(v.as_array().size());
    for (const json::Value& e : v.as_array()) {
        auto plan = read_plan(e);
        if (!plan) return Err{std::move(plan).error()};
        out.push_back(std::move(plan).value());
    }
    return out;
}

struct ReadProject {
    Project project;
    std::uint64_t version = 0;
};

Read<ReadProject> read_project_value(const json::Value& v, bool wide_version) {
    ReadProject r;
    // The four fields in table order, each read by its own rule.
    auto read_field = [&](int index, const json::Value& f) -> Read<bool> {
        switch (index) {
            case 0: {
                auto n = read_version(f, wide_version);
                if (!n) return Err{std::move(n).error()};
                r.version = *n;
                r.project.schema_version = static_cast<std::uint32_t>(*n);
                return true;
            }
            case 1: {
                auto t = read_text(f);
                if (!t) return Err{std::move(t).error()};
                r.project.name = std::move(t).value();
                return true;
            }
            case 2: {
                auto m = read_fields(f);
                if (!m) return Err{std::move(m).error()};
                r.project.fields = std::move(m).value();
                return true;
            }
            default: {
                auto p = read_plans(f);
                if (!p) return Err{std::move(p).error()};
                r.project.plans = std::move(p).value();
                return true;
            }
        }
    };
    static constexpr std::string_view kKeys[] = {"schemaVersion", "name", "fields", "plans"};
    if (v.is_object()) {
        bool seen[4] = {};
        for (const json::Member& m : v.as_object()) {
            for (int i = 0; i < 4; ++i) {
                if (m.key != kKeys[i]) continue;
                if (seen[i]) {
                    return Err{Failure{json::duplicate_field(m.key), m.key_position}};
                }
                seen[i] = true;
                auto ok = read_field(i, m.value);
                if (!ok) return Err{std::move(ok).error()};
            }
        }
        if (!seen[0]) return Err{missing("schemaVersion", v)};
        if (!seen[1]) return Err{missing("name", v)};
        return r;
    }
    if (v.is_array()) {
        const json::Array& a = v.as_array();
        if (a.size() < 2) return Err{bad_length(v, "struct Project with 4 elements")};
        if (a.size() > 4) return Err{bad_length(v, "fewer elements in array")};
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto ok = read_field(static_cast<int>(i), a[i]);
            if (!ok) return Err{std::move(ok).error()};
        }
        return r;
    }
    return Err{invalid_type(v, "struct Project")};
}

std::string with_position(const Failure& f, bool from_text) {
    if (!from_text || f.position == json::Position{}) return f.message;
    return json::at_position(f.message, f.position);
}

// ---- Paths --------------------------------------------------------------------------------

std::string base_folder_of(std::string_view project_path) {
    const std::size_t slash = project_path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(project_path.substr(0, slash));
}

std::string join(const std::string& base, std::string_view rel) {
    if (!base.empty() && base.back() == '/') return base + std::string(rel);
    return base + "/" + std::string(rel);
}

}  // namespace

bool is_foreign_path(std::string_view path) {
    if (!path.empty() && path[0] == '\\') return true;  // UNC, device or rooted without a drive
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::vector<std::string> path_component_texts(std::string_view path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        out.emplace_back("/");
        i = 1;
    }
    bool first = true;
    while (i <= path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view c = path.substr(i, end - i);
        // Only a relative path's leading "." counts; elsewhere "." adds nothing.
        if (!c.empty() && (c != "." || (first && out.empty()))) out.emplace_back(c);
        if (!c.empty()) first = false;
        i = end + 1;
    }
    return out;
}

Result<Project, std::string> project_from_json(const json::Value& value) {
    auto r = read_project_value(value, false);
    if (!r) return Err{with_position(r.error(), value.position() != json::Position{})};
    return std::move(r).value().project;
}

Result<Project, PlanFileError> read_project(const std::filesystem::path& path) {
    auto text = read_file_limited(path, kProjectFileLimit);
    if (!text) {
        if (text.error().too_large) return Err{PlanFileError::invalid("Projektdatei ist zu groß")};
        return Err{PlanFileError::io(text.error().message)};
    }
    auto invalid = [](const std::string& why) {
        return PlanFileError::invalid("keine gültige Projektdatei (" + why + ")");
    };
    auto value = json::parse(*text, json::ParseOptions{json::MemberOrder::Text, 128});
    if (!value) return Err{invalid(value.error().text())};
    auto read = read_project_value(*value, true);
    if (!read) return Err{invalid(with_position(read.error(), true))};
    ReadProject r = std::move(read).value();
    // A version beyond 32 bits is newer still, not its low 32 bits.
    if (r.version > kProjectSchemaVersion) {
        return Err{PlanFileError::too_new(r.version, kProjectSchemaVersion)};
    }
    const std::string base = base_folder_of(path.string());
    for (ProjectPlan& p : r.project.plans) {
        if ((!p.path.empty() && p.path[0] == '/') || is_foreign_path(p.path)) continue;
        p.path = join(base, p.path);
    }
    return std::move(r.project);
}

Result<void, PlanFileError> write_project(const Project& project, const std::filesystem::path& path) {
    Project copy = project;
    const std::string base = base_folder_of(path.string());
    // Only an absolute folder can hold absolute plan paths; a bare file name leaves them all.
    if (!base.empty() && base[0] == '/') {
        const std::vector<std::string> base_parts = path_component_texts(base);
        for (ProjectPlan& p : copy.plans) {
            if (p.path.empty() || p.path[0] != '/') continue;
            const std::vector<std::string> parts = path_component_texts(p.path);
            if (parts.size() <= base_parts.size() ||
                !std::equal(base_parts.begin(), base_parts.end(), parts.begin())) {
                continue;
            }
            std::string rel;
            for (std::size_t i = base_parts.size(); i < parts.size(); ++i) {
                if (!rel.empty()) rel += '/';
                rel += parts[i];
            }
            p.path = std::move(rel);
        }
    }
    std::string text;
    json::StringSink sink(text);
    json::PrettyJsonWriter writer(sink);
    write_project_json(copy, kProjectSchemaVersion, writer);
    auto done = writer.finish();
    if (!done) return Err{PlanFileError::json(done.error().sink.message)};
    auto written = write_file_atomic(path, text);
    if (!written) return Err{PlanFileError::io(written.error().message)};
    return {};
}

}  // namespace sk::files
