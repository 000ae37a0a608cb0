/*
 * Keeps a list of templates in step with a folder of JSON files. Loading starts from the built-in
 * templates and adds each user file that passes its checks. The two finders return pointers into
 * the list, and saving and deleting touch the disk first and the list last. The order of the list
 * carries meaning, because the search by plan type takes the first match.
 */
#include "templates/store.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/atomic_file.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "templates/builtin.hpp"

namespace sk::tpl {

namespace fs = std::filesystem;

namespace {

bool has_id(std::span<const Template> list, std::string_view id) {
    return std::any_of(list.begin(), list.end(), [&](const Template& t) { return t.id == id; });
}

// The reason a user file is skipped, or the template it holds.
Result<Template, std::string> read_user_file(const fs::path& path, std::span<const Template> loaded) {
    auto bytes = read_file_limited(path, kTemplateFileLimit);
    if (!bytes) {
        if (bytes.error().too_large) return Err{std::string("Vorlagendatei ist größer als 1 MB")};
        return Err{std::move(bytes).error().message};
    }
    auto read = doc::read_json_text<Template>(*bytes);
    if (!read) return Err{std::move(read).error().message};
    Template t = std::move(read).value();
    // The prefix rule keeps a user file from taking the id of a built-in template that lacks the
    // prefix.
    if (!is_user_template_id(t.id))
        return Err{"ID '" + t.id + "' muss mit '" + std::string(kUserIdPrefix) + "' beginnen"};
    // The loaded list holds the built-in templates and the files accepted so far, so of two files
    // with one id the first in path order wins.
    if (has_id(loaded, t.id)) return Err{"ID '" + t.id + "' doppelt"};
    auto valid = validate_template(t);
    if (!valid) return Err{valid.error().text()};
    return t;
}

TemplateError save_failed(std::string detail) {
    return TemplateError{TemplateError::Kind::SaveFailed, {}, std::move(detail)};
}

}  // namespace

Result<TemplateLoad, TemplateError> load_templates(const fs::path& dir) {
    auto builtin = builtin_templates();
    if (!builtin) return Err{std::move(builtin).error()};
    TemplateLoad load{std::move(builtin).value(), {}};

    std::vector<fs::path> paths;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // A user without a template folder ends up here, with the built-in templates alone.
    if (ec) return load;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        // The extension is compared exactly, so "a.JSON" is passed over without a warning.
        if (p.extension() == ".json") paths.push_back(p);
    }
    // Directory iteration has no fixed order. Sorting makes the list order, and the winner among
    // duplicate ids, the same on every start.
    std::sort(paths.begin(), paths.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });

    for (const fs::path& p : paths) {
        auto t = read_user_file(p, load.templates);
        if (t)
            load.templates.push_back(std::move(t).value());
        else
            load.warnings.push_back(p.string() + ": " + t.error());
    }
    return load;
}

// The pointer refers to an element of the list, so saving or deleting afterwards can leave it
// dangling.
Result<const Template*, TemplateError> find_template(std::span<const Template> list, std::string_view id) {
    for (const Template& t : list)
        if (t.id == id) return &t;
    return Err{TemplateError{TemplateError::Kind::UnknownTemplate, std::string(id)}};
}

// In a list from load_templates the built-in templates come first, so a user template is found
// here only when no built-in one has the plan type.
Result<const Template*, TemplateError> template_for_plan_type(std::span<const Template> list,
                                                              doc::PlanType plan_type) {
    for (const Template& t : list)
        if (t.plan_type == plan_type) return &t;
    return Err{TemplateError{TemplateError::Kind::NoTemplateForPlanType}};
}

Result<std::string, std::string> template_file_text(const Template& t) {
    std::string out;
    json::StringSink sink(out);
    json::PrettyJsonWriter w(sink);
    auto written = doc::write_json(w, t);
    if (!written) return Err{doc::write_error_text(written.error())};
    // A string sink cannot fail.
    (void)w.finish();
    return out;
}

// The checks and the conversion to text come before the first disk access, and the list changes
// only after the file is written. An early return therefore leaves the list as it was.
Result<void, TemplateError> save_user_template(std::vector<Template>& list, const fs::path& dir, Template t) {
    if (!is_user_template_id(t.id)) return Err{TemplateError{TemplateError::Kind::BuiltinReadOnly, t.id}};
    SK_TRY(validate_template(t));

    auto text = template_file_text(t);
    if (!text) return Err{save_failed(std::move(text).error())};
    // A text of exactly 1048576 bytes still passes.
    if (text->size() > kTemplateFileLimit) return Err{save_failed("die Vorlage wäre größer als 1 MB")};

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Err{save_failed(io_error(ec.value(), dir).message)};
    // The id has passed is_user_template_id, so the file name contains no path separator.
    auto written = write_file_atomic(dir / (t.id + ".json"), *text);
    if (!written) return Err{save_failed(std::move(written).error().message)};

    // Replacing in place keeps the template's position, which decides what template_for_plan_type
    // finds.
    auto same = std::find_if(list.begin(), list.end(), [&](const Template& e) { return e.id == t.id; });
    if (same != list.end())
        *same = std::move(t);
    else
        list.push_back(std::move(t));
    return {};
}

// The id must not be a view into an entry of the list: erasing moves entries while the comparison
// still reads it.
Result<void, TemplateError> delete_user_template(std::vector<Template>& list, const fs::path& dir,
                                                 std::string_view id) {
    if (!is_user_template_id(id))
        return Err{TemplateError{TemplateError::Kind::BuiltinReadOnly, std::string(id)}};
    if (!has_id(list, id)) return Err{TemplateError{TemplateError::Kind::UnknownTemplate, std::string(id)}};

    fs::path file = dir / (std::string(id) + ".json");
    std::error_code ec;
    fs::remove(file, ec);
    if (ec && ec.value() != ENOENT) return Err{save_failed(io_error(ec.value(), file).message)};

    std::erase_if(list, [&](const Template& t) { return t.id == id; });
    return {};
}

}  // namespace sk::tpl
