#include "commands/plan_io.hpp"

#include "commands/text.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/files/plan_file.hpp"
#include "model/json/writer.hpp"

namespace sk::cmd {

files::PlanFileError unnamable(const std::filesystem::path& path) {
    return files::PlanFileError::io("Dateiname enthält ein NUL-Zeichen (" + lossy_utf8(path.native()) + ")");
}

Result<doc::Document, files::PlanFileError> read_plan(const std::filesystem::path& path) {
    if (!names_a_file(path.native())) return Err{unnamable(path)};
    return files::read_plan_file(path);
}

Result<void, files::PlanFileError> write_plan(const doc::Document& document,
                                              const std::filesystem::path& path) {
    if (!names_a_file(path.native())) return Err{unnamable(path)};
    return files::write_plan_file(document, path);
}

Result<std::string, std::string> document_json(const doc::Document& document) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    auto r = doc::write_json(w, document);
    if (!r) return Err{doc::write_error_text(r.error())};
    auto done = w.finish();
    if (!done) return Err{done.error().sink.message};
    return out;
}

}  // namespace sk::cmd
