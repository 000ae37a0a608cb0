#include "commands/settings.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/atomic_file.hpp"
#include "commands/text.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/json/describe.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

std::string SettingsError::text() const {
    return (kind == Kind::Serialise ? "Einstellungen konnten nicht serialisiert werden: "
                                    : "Einstellungen konnten nicht gespeichert werden: ") +
           detail;
}

SettingsLoad load_settings(const fs::path& path) {
    SettingsLoad out;
    auto bytes = read_file_limited(path, kSettingsFileLimit);
    if (!bytes) {
        if (bytes.error().code == ENOENT) return out;
        out.warning = "settings.json nicht lesbar: " + bytes.error().message;
        out.keep_existing_file = true;
        return out;
    }
    auto parsed = parse_settings(*bytes);
    if (!parsed) {
        out.warning = "settings.json beschädigt, Standardwerte verwendet: " + parsed.error();
        out.keep_existing_file = true;
        return out;
    }
    out.settings = std::move(parsed).value();
    return out;
}

namespace {

using ReadResult = Result<void, std::string>;

ReadResult fail(const std::string& message, json::Position at) { return Err{json::at_position(message, at)}; }

std::string invalid_type(const json::Value& v, std::string_view expected) {
    return json::invalid_type(json::describe(v), expected);
}

ReadResult read_optional_text(json::Value& v, std::optional<std::string>& out) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    if (!v.is_string()) return fail(invalid_type(v, "a string"), v.position());
    out = std::move(v.as_string());
    return {};
}

}  // namespace

Result<Settings, std::string> parse_settings(std::string_view bytes) {
    auto parsed = json::parse(bytes, {json::MemberOrder::Text});
    if (!parsed) return Err{parsed.error().text()};
    json::Value& root = *parsed;
    if (!root.is_object())
        return Err{json::at_position(invalid_type(root, "struct Settings"), root.position())};

    Settings s;
    bool seen[4] = {false, false, false, false};
    static constexpr const char* kKeys[4] = {"lastDraft", "recentFiles", "dwgConverter", "updateUrl"};
    for (json::Member& m : root.as_object()) {
        int which = -1;
        for (int k = 0; k < 4; ++k) {
            if (m.key == kKeys[k]) which = k;
        }
        if (which < 0) continue;  // not ours: dropped with the next write
        if (seen[which]) return Err{json::at_position(json::duplicate_field(m.key), m.key_position)};
        seen[which] = true;
        json::Value& v = m.value;
        ReadResult r;
        switch (which) {
            case 0:
                if (v.is_null()) {
                    s.last_draft.reset();
                    break;
                }
                // Read in the file's own order, with its positions, like any JSON text of ours.
                if (auto draft = doc::read_json_text_value<doc::NewPlanDraft>(v)) {
                    s.last_draft = std::move(draft).value();
                } else {
                    r = Err{std::move(draft).error().message};
                }
                break;
            case 1:
                if (!v.is_array()) {
                    r = fail(invalid_type(v, "a sequence"), v.position());
                    break;
                }
                for (json::Value& e : v.as_array()) {
                    if (!e.is_string()) {
                        r = fail(invalid_type(e, "a string"), e.position());
                        break;
                    }
                    s.recent_files.push_back(std::move(e.as_string()));
                }
                break;
            case 2:
                r = read_optional_text(v, s.dwg_converter);
                break;
            case 3:
                r = read_optional_text(v, s.update_url);
                break;
        }
        if (!r) return Err{std::move(r).error()};
    }
    return s;
}

Result<std::string, SettingsError> settings_text(const Settings& settings) {
    for (const std::string& p : settings.recent_files) {
        if (!is_valid_utf8(p))
            return Err{
                SettingsError{SettingsError::Kind::Serialise, "path contains invalid UTF-8 characters"}};
    }
    if (settings.dwg_converter && !is_valid_utf8(*settings.dwg_converter)) {
        return Err{SettingsError{SettingsError::Kind::Serialise, "path contains invalid UTF-8 characters"}};
    }
    std::string out;
    json::StringSink sink(out);
    json::PrettyJsonWriter w(sink);
    w.begin_object();
    w.key("lastDraft");
    if (settings.last_draft) {
        auto drafted = doc::write_json(w, *settings.last_draft);
        if (!drafted) {
            return Err{SettingsError{SettingsError::Kind::Serialise, doc::write_error_text(drafted.error())}};
        }
    } else {
        w.null();
    }
    w.key("recentFiles");
    w.begin_array();
    for (const std::string& p : settings.recent_files) w.string(p);
    w.end_array();
    w.key("dwgConverter");
    if (settings.dwg_converter)
        w.string(*settings.dwg_converter);
    else
        w.null();
    w.key("updateUrl");
    if (settings.update_url)
        w.string(*settings.update_url);
    else
        w.null();
    w.end_object();
    auto done = w.finish();
    if (!done) return Err{SettingsError{SettingsError::Kind::Serialise, done.error().sink.message}};
    // The reader refuses a larger file, and a file the program cannot read again is never written.
    if (out.size() > kSettingsFileLimit)
        return Err{SettingsError{SettingsError::Kind::Serialise, "die Datei wäre größer als 16 MB"}};
    return out;
}

Result<void, SettingsError> save_settings(const fs::path& path, const Settings& settings) {
    fs::path dir = path.parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return Err{SettingsError{SettingsError::Kind::Write, io_error(ec.value(), dir).message}};
    }
    auto text = settings_text(settings);
    if (!text) return Err{std::move(text).error()};
    auto written = write_file_atomic(path, *text);
    if (!written) return Err{SettingsError{SettingsError::Kind::Write, written.error().message}};
    return {};
}

bool same_path_text(std::string_view a, std::string_view b) { return lossy_utf8(a) == lossy_utf8(b); }

void remove_recent_path(Settings& settings, std::string_view path) {
    std::erase_if(settings.recent_files, [&](const std::string& p) { return same_path_text(p, path); });
}

void push_recent_path(Settings& settings, std::string path) {
    remove_recent_path(settings, path);
    settings.recent_files.insert(settings.recent_files.begin(), std::move(path));
    if (settings.recent_files.size() > kRecentFilesMax) settings.recent_files.resize(kRecentFilesMax);
}

void prune_missing_recent_files(Settings& settings) {
    std::erase_if(settings.recent_files, [](const std::string& p) {
        struct stat st;
        return !names_a_file(p) || ::stat(p.c_str(), &st) != 0;
    });
}

}  // namespace sk::cmd
