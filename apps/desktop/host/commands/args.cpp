#include "commands/args.hpp"

#include "model/json/parse.hpp"

namespace sk::cmd {

std::string Args::reject(std::string_view key, std::string_view reason) const {
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += call_.cmd;
    out += "`: ";
    out += reason;
    return out;
}

Result<json::Value*, ArgError> Args::find(std::string_view key) {
    if (call_.bytes_payload) {
        return Err{reject(key, "command " + call_.cmd + " expected a value for key " + std::string(key) +
                                   " but the IPC call used a bytes payload")};
    }
    if (!parsed_) {
        parsed_ = true;
        // Of a key given twice the last one counts, as in any JSON object read into a map. The
        // nesting bound is every parse's, so no record reader recurses deeper than it.
        auto r = json::parse(call_.args_json, {json::MemberOrder::Sorted, 128});
        if (r)
            root_ = std::move(r).value();
        else
            parse_failure_ = r.error().text();
    }
    if (!parse_failure_.empty()) return Err{reject(key, parse_failure_)};
    return root_.is_object() ? root_.find(key) : nullptr;
}

Result<json::Value*, ArgError> Args::take(std::string_view key) {
    auto v = find(key);
    if (!v) return Err{std::move(v).error()};
    if (*v == nullptr) {
        return Err{reject(key, "command " + call_.cmd + " missing required key " + std::string(key))};
    }
    return *v;
}

}  // namespace sk::cmd
