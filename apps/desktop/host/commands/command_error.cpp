#include "commands/command_error.hpp"

#include "model/json/writer.hpp"

namespace sk::cmd {

CommandError io_command_error(const IoError& error) {
    std::string message = error.message;
    if (error.code != 0) message += " (os error " + std::to_string(error.code) + ")";
    return command_error("io", std::move(message));
}

namespace {

void write_issue(json::CompactJsonWriter& w, const DraftIssue& issue) {
    w.begin_object();
    w.key("field");
    w.string(issue.field);
    w.key("message");
    w.string(issue.message);
    w.end_object();
}

}  // namespace

std::string serialize_command_error(const CommandError& error) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    w.begin_object();
    w.key("code");
    w.string(error.code);
    w.key("message");
    w.string(error.message);
    if (!error.issues.empty()) {
        w.key("issues");
        w.begin_array();
        for (const DraftIssue& issue : error.issues) write_issue(w, issue);
        w.end_array();
    }
    w.end_object();
    (void)w.finish();  // a string sink does not fail
    return out;
}

std::string serialize_draft_issue(const DraftIssue& issue) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    write_issue(w, issue);
    (void)w.finish();
    return out;
}

}  // namespace sk::cmd
