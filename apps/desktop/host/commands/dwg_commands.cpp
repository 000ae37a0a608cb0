/*
 * Finds the external program that turns DWG drawings into something readable, stores the user's
 * choice of it, and runs it for an import. The import asks the lookup for a converter, gives the
 * conversion a fresh work folder and a runner for the child process, and deletes the folder before
 * it answers. Choice and bundled path live in the shared service state behind two separate
 * mutexes. The runner and the search are parameters, so the import body itself reads neither the
 * environment nor starts a process.
 */
#include "commands/dwg_commands.hpp"

#include <cstdlib>
#include <mutex>

#include "commands/import_commands.hpp"
#include "model/document/identifiers.hpp"
#include "model/document/record_json.hpp"
#include "platform/process.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

std::optional<doc::DwgConverter> lookup_dwg_converter(ServiceState& svc, const imp::ConverterSearch& search) {
    std::optional<fs::path> configured, bundled;
    {
        std::lock_guard g(svc.settings_mutex);
        if (svc.settings.record.dwg_converter) configured = fs::path(*svc.settings.record.dwg_converter);
    }
    {
        std::lock_guard g(svc.converter_mutex);
        bundled = svc.resource_dwg_converter;
    }
    return imp::find_dwg_converters(configured, bundled, search);
}

Result<doc::DwgConverter, CommandError> choose_dwg_converter(ServiceState& svc, const std::string& path) {
    auto converter = imp::match_converter_name(path);
    // The check goes by the path handed in and comes before the settings change, so an
    // unrecognised program never replaces the stored choice.
    if (!converter)
        return Err{command_error("dwg-converter", "Bitte ODAFileConverter oder dwg2dxf auswählen")};
    // Storing the choice is all this command is for: a failed write is its failure, and the earlier
    // choice stays, in memory as on disk.
    auto stored = change_settings(svc, [&](Settings& s) { s.dwg_converter = path; });
    if (!stored) return Err{command_error("io", stored.error().text())};
    return *converter;
}

fs::path temp_root() {
    const char* t = std::getenv("TMPDIR");
    if (t && t[0] == '/') return fs::path(t);
    return fs::path("/tmp");
}

imp::ConverterRunner child_process_runner(std::stop_token stop) {
    return [stop](const fs::path& program,
                  const std::vector<std::string>& args) -> Result<imp::ConverterRun, std::string> {
        platform::ChildOptions options;
        options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(imp::kConverterTimeLimit);
        options.stop = stop;
        auto end = platform::run_child(program, args, options);
        if (!end) return Err{std::move(end).error()};
        // The flag is true when the time limit or a stop request ended the child, and false for
        // its other ends. A program that could not be run at all has already left as an error
        // above.
        return imp::ConverterRun{end->how == platform::ChildEnd::How::TimedOut ||
                                 end->how == platform::ChildEnd::How::Stopped};
    };
}

Result<doc::DxfImport, CommandError> import_dwg(ServiceState& svc, const std::string& path,
                                                std::optional<double> unitless_mm,
                                                const imp::ConverterSearch& search,
                                                const imp::ConverterRunner& run, const Progress& progress) {
    auto converter = lookup_dwg_converter(svc, search);
    if (!converter) {
        return Err{
            command_error("dwg-converter-missing",
                          "Für DWG-Dateien wird ein Konverter benötigt (ODA File Converter oder LibreDWG).")};
    }
    // A new id per import keeps two imports running at once out of each other's files.
    fs::path work = temp_root() / ("skarvell-dwg-" + doc::new_id());
    auto r = imp::convert_and_import_dwg(*converter, path, work, unitless_factor(unitless_mm), run, progress);
    std::error_code ignored;
    // Runs before the result is looked at, so a failed import leaves through here too. Its own
    // error is dropped, since leftover files must not turn a finished import into a failure.
    fs::remove_all(work, ignored);
    if (!r) return Err{command_error("import", r.error().display())};
    return std::move(r).value();
}

namespace {}  // namespace

void add_dwg_commands(CommandTable& t) {
    t.add("dwg_converter", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        auto found = lookup_dwg_converter(svc, imp::ConverterSearch::from_environment());
        // Finding no converter is an ordinary answer here, while import_dwg reports it as an
        // error.
        if (!found) return JsonResult{"null"};
        return reply_of(*found);
    });
    t.add("set_dwg_converter", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        auto r = choose_dwg_converter(svc, path);
        if (!r) return std::move(r).error();
        return reply_of(*r);
    });
    t.add("import_dwg", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        SK_ARG(unitless, call.args.optional_number("unitlessMm"));
        // A cancel from the page ends the converter's whole process group, as its time limit does.
        std::stop_token stop = call.work ? call.work->stop_token() : std::stop_token();
        // Kept in a variable because it is needed once more after the import, for the step that
        // covers writing the drawing as the reply.
        Progress progress = call.progress();
        auto r = import_dwg(svc, path, unitless, imp::ConverterSearch::from_environment(),
                            child_process_runner(stop), progress);
        if (!r) return std::move(r).error();
        progress.step("reply", 0, 0);
        return reply_of(*r);
    });
}

}  // namespace sk::cmd
