/*
 * Loads and saves project files, with plan paths below the project's folder relative on disk and
 * joined to that folder in memory. Reading goes from a size-limited read through JSON parsing and
 * the schema tables at the end to a version check and then the path joining. Writing shortens the
 * paths in a copy, serialises it and replaces the target. Both directions take the folder from the
 * text of the given path, without asking the file system.
 */
#include "model/files/project.hpp"

#include <algorithm>

#include "base/atomic_file.hpp"
#include "model/document/record_json.hpp"
#include "model/json/describe.hpp"
#include "model/json/parse.hpp"

namespace sk::files {

namespace {

// ---- Paths --------------------------------------------------------------------------------

std::string base_folder_of(std::string_view project_path) {
    // Works on the text alone: "x.skproj" gives ".", "/x.skproj" gives "/" and "/p/x.skproj" gives
    // "/p".
    const std::size_t slash = project_path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(project_path.substr(0, slash));
}

std::string join(const std::string& base, std::string_view rel) {
    // Avoids a doubled separator under the root: "/" and "a" give "/a", not "//a".
    if (!base.empty() && base.back() == '/') return base + std::string(rel);
    return base + "/" + std::string(rel);
}

}  // namespace

bool is_foreign_path(std::string_view path) {
    if (!path.empty() && path[0] == '\\') return true;  // UNC, device or rooted without a drive
    // A letter and a colon are enough; no separator has to follow, so "C:x" counts as well as
    // "C:\x".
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
    // An index equal to the size still takes one round, whose empty component is dropped;
    // "/a//./b/" therefore gives "/", "a", "b", and an empty path gives an empty list.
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

Result<Project, PlanFileError> read_project(const std::filesystem::path& path) {
    auto text = read_file_limited(path, kProjectFileLimit);
    if (!text) {
        if (text.error().too_large) return Err{PlanFileError::invalid("Projektdatei ist zu groß")};
        return Err{PlanFileError::io(text.error().message)};
    }
    auto invalid = [](const std::string& why) {
        return PlanFileError::invalid("keine gültige Projektdatei (" + why + ")");
    };
    auto value = json::parse(json::without_byte_order_mark(*text), json::ParseOptions{json::MemberOrder::Text, 128});
    if (!value) return Err{invalid(value.error().text())};
    // A version beyond 32 bits is newer still, not a fault of the file's form.
    const json::Value* version = value->is_object() ? value->find("schemaVersion")
                                 : value->is_array() && !value->as_array().empty() ? &value->as_array()[0]
                                                                                   : nullptr;
    // Taken from the raw JSON because the record's field has only 32 bits: 4294967296 makes the
    // record read below fail, and this value lets that failure be reported as TooNew. Zero stands
    // for a version that is absent or not an unsigned integer.
    const std::uint64_t wide = version && version->is_uint() ? version->as_uint() : 0;
    auto read = doc::read_json_value<Project>(*value);
    if (!read) {
        if (wide > 0xFFFFFFFFu) return Err{PlanFileError::too_new(wide, kProjectSchemaVersion)};
        const doc::ReadError& e = read.error();
        return Err{
            invalid(e.position == json::Position{} ? e.message : json::at_position(e.message, e.position))};
    }
    Project project = std::move(read).value();
    if (project.schema_version > kProjectSchemaVersion) {
        return Err{PlanFileError::too_new(project.schema_version, kProjectSchemaVersion)};
    }
    const std::string base = base_folder_of(path.string());
    // In "/p/x.skproj" the path "sub/a.skplan" becomes "/p/sub/a.skplan". A bare project file name
    // has the base ".", so its plan paths still depend on the working directory.
    for (ProjectPlan& p : project.plans) {
        if ((!p.path.empty() && p.path[0] == '/') || is_foreign_path(p.path)) continue;
        p.path = join(base, p.path);
    }
    return project;
}

Result<void, PlanFileError> write_project(const Project& project, const std::filesystem::path& path) {
    Project copy = project;
    // Whatever version the record holds, the file gets the current one, which its form below
    // matches.
    copy.schema_version = kProjectSchemaVersion;
    const std::string base = base_folder_of(path.string());
    // Only an absolute folder can hold absolute plan paths; a bare file name leaves them all.
    if (!base.empty() && base[0] == '/') {
        const std::vector<std::string> base_parts = path_component_texts(base);
        for (ProjectPlan& p : copy.plans) {
            if (p.path.empty() || p.path[0] != '/') continue;
            const std::vector<std::string> parts = path_component_texts(p.path);
            // Comparing whole components keeps "/p2/a" out of the folder "/p". The size test comes
            // first: it keeps std::equal within the shorter list and leaves a plan path equal to
            // the folder absolute, as its relative form would be empty.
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
    // The whole text is built before the target is touched, so a record that fails to serialise
    // leaves the old file as it was.
    std::string text;
    json::StringSink sink(text);
    json::PrettyJsonWriter writer(sink);
    auto written_json = doc::write_json(writer, copy);
    if (!written_json) return Err{PlanFileError::json(doc::write_error_text(written_json.error()))};
    auto done = writer.finish();
    if (!done) return Err{PlanFileError::json(done.error().sink.message)};
    auto written = write_file_atomic(path, text);
    if (!written) return Err{PlanFileError::io(written.error().message)};
    return {};
}

}  // namespace sk::files

namespace sk::doc::schema {

namespace {
using files::Project;
using files::ProjectPlan;
constexpr Field kProjectPlan[] = {
    field<&ProjectPlan::path>("path"),
    field<&ProjectPlan::label>("label", Presence::Default, WriteRule::OmitEmpty),
};
// "schemaVersion" has to stay first: read_project takes element 0 of a project given as an array
// for the version.
constexpr Field kProject[] = {
    field<&Project::schema_version>("schemaVersion"),
    field<&Project::name>("name"),
    field<&Project::fields>("fields", Presence::Default),
    field<&Project::plans>("plans", Presence::Default),
};
}  // namespace

template <>
const RecordTable Schema<ProjectPlan>::table{"ProjectPlan", false, kProjectPlan};
template <>
const RecordTable Schema<Project>::table{"Project", false, kProject};

}  // namespace sk::doc::schema
