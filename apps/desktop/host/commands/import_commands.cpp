#include "commands/import_commands.hpp"

#include <cmath>

#include "io-import/dxf_import.hpp"
#include "model/document/record_json.hpp"

namespace sk::cmd {

namespace {

#define SK_ARG(var, expr)                                             \
    auto var##_read = (expr);                                         \
    if (!var##_read) return Rejection{std::move(var##_read).error()}; \
    auto var = std::move(var##_read).value()

CommandError import_command_error(const imp::ImportError& e) { return command_error("import", e.display()); }

template <class T>
Outcome reply_of(const T& record) {
    auto json = doc::reply_json(record);
    if (!json) return Rejection{doc::write_error_text(json.error())};
    return JsonResult{std::move(json).value()};
}

}  // namespace

double unitless_factor(std::optional<double> unitless_mm) {
    if (unitless_mm && std::isfinite(*unitless_mm) && *unitless_mm > 0) return *unitless_mm;
    return 1.0;
}

void add_import_commands(CommandTable& t) {
    t.add("import_dxf", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        SK_ARG(unitless, call.args.optional_number("unitlessMm"));
        auto r = imp::import_dxf_file(path, unitless_factor(unitless));
        if (!r) return import_command_error(r.error());
        return reply_of(*r);
    });
}

}  // namespace sk::cmd
