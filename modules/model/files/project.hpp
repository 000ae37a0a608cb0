#pragma once
// A project groups plan files under a name with title-block data that all its plans share. It is
// stored as indented JSON in a ".skproj" file beside (or above) its plans.
//
// Paths on this platform: a relative plan path in the file lies beside the project file and is
// joined to the project's folder with "/"; an absolute path ("/…") stays as it is. Paths in the
// forms of another platform (a drive letter "C:…", a leading "\" or a "\\server\share" prefix)
// are kept exactly as written, never rewritten: opening such a plan simply finds no file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "model/document/record_json.hpp"
#include "model/document/schema.hpp"
#include "model/files/plan_file_error.hpp"
#include "model/json/value.hpp"

namespace sk::files {

struct ProjectPlan {
    std::string path;
    std::optional<std::string> label;
    friend bool operator==(const ProjectPlan&, const ProjectPlan&) = default;
};

struct Project {
    std::uint32_t schema_version = 1;
    std::string name;
    std::map<std::string, std::string, std::less<>> fields;  // by title-field key, byte order
    std::vector<ProjectPlan> plans;
    friend bool operator==(const Project&, const Project&) = default;
};

inline constexpr std::uint64_t kProjectFileLimit = 8'388'608;  // 8 MiB
inline constexpr std::uint32_t kProjectSchemaVersion = 1;

// Reads a project file: the size limit, the JSON form, schema versions 0 and 1 (2 and more are
// TooNew), and relative plan paths made absolute against the project's folder.
Result<Project, PlanFileError> read_project(const std::filesystem::path& path);

// Writes the project (plan paths inside the project's folder made relative) through a flushed
// temporary file renamed over the target. The record passed in is not changed.
Result<void, PlanFileError> write_project(const Project& project, const std::filesystem::path& path);

// The components of a path as texts: the root as "/", a leading "." as ".", ".." as "..", and
// every name; repeated separators, a trailing one and inner "." components are left out.
std::vector<std::string> path_component_texts(std::string_view path);

// Whether a path has a form of another platform, which is kept as written.
bool is_foreign_path(std::string_view path);

// Writes the project's JSON form with "schemaVersion" set to `schema_version`.
template <class Writer>
bool write_project_json(const Project& project, std::uint32_t schema_version, Writer& w);

}  // namespace sk::files

// The JSON form of both records, read and written by the records' engine: the command layer reads
// a Project argument with sk::doc::read_json_value<sk::files::Project> and writes one into a reply
// with sk::doc::write_json, "schemaVersion" as held.
SK_SCHEMA_RECORD(sk::files::ProjectPlan)
SK_SCHEMA_RECORD(sk::files::Project)

template <class Writer>
bool sk::files::write_project_json(const Project& project, std::uint32_t schema_version, Writer& w) {
    if (schema_version == project.schema_version) return doc::write_json(w, project).ok();
    Project copy = project;
    copy.schema_version = schema_version;
    return doc::write_json(w, copy).ok();
}
