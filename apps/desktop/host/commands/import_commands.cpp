#include "commands/import_commands.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include "io-import/dxf_import.hpp"
#include "io-import/image_import.hpp"
#include "model/document/record_json.hpp"

namespace sk::cmd {

namespace {

CommandError import_command_error(const imp::ImportError& e) { return command_error("import", e.display()); }

}  // namespace

Outcome read_pdf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    bool pdf = ext.size() == 4;
    for (std::size_t i = 1; pdf && i < 4; ++i) pdf = (ext[i] | 0x20) == "xpdf"[i];
    if (!pdf) return command_error("import", "Nur PDF-Dateien können als Hintergrund geladen werden");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return io_command_error(io_error(errno, path));
    if (static_cast<std::uint64_t>(st.st_size) > kPdfFileLimit)
        return command_error("import", "PDF ist größer als 200 MB");
    auto bytes = read_file_limited(path, kPdfFileLimit);
    if (!bytes) {
        if (bytes.error().too_large) return command_error("import", "PDF ist größer als 200 MB");
        return io_command_error(bytes.error());
    }
    if (bytes->size() < 4 || bytes->compare(0, 4, "%PDF") != 0)
        return command_error("import", "Die Datei ist kein PDF");
    return BytesResult{std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
}

double unitless_factor(std::optional<double> unitless_mm) {
    if (unitless_mm && std::isfinite(*unitless_mm) && *unitless_mm > 0) return *unitless_mm;
    return 1.0;
}

void add_import_commands(CommandTable& t) {
    // A drawing, a picture or a PDF near the size limits takes seconds to read and convert; on a
    // worker thread the window stays alive and answers every other call meanwhile.
    t.add("import_dxf", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        SK_ARG(unitless, call.args.optional_number("unitlessMm"));
        Progress progress = call.progress();
        auto r = imp::import_dxf_file(path, unitless_factor(unitless), progress);
        if (!r) return import_command_error(r.error());
        // The answer of a large drawing is tens of megabytes of JSON, written before it can travel.
        progress.step("reply", 0, 0);
        return reply_of(*r);
    });
    t.add("load_image", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        auto r = imp::load_image_file(path);
        if (!r) return import_command_error(r.error());
        return reply_of(*r);
    });
    t.add("read_pdf", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        return read_pdf(path);
    });
}

}  // namespace sk::cmd
