#include "update/updater.hpp"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/atomic_file.hpp"
#include "model/json/describe.hpp"
#include "model/json/parse.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "update/http_get.hpp"
#include "update/location.hpp"
#include "update/signature.hpp"

namespace sk::update {
namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::vector<std::string_view> identifiers(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        size_t dot = s.find('.');
        out.push_back(s.substr(0, dot));
        if (dot == std::string_view::npos) return out;
        s.remove_prefix(dot + 1);
    }
}

// Pre-release identifiers: numeric ones by value and below alphanumeric ones, which go by bytes; a
// shorter list that is a prefix of the other comes first.
int compare_pre(std::string_view a, std::string_view b) {
    auto ia = identifiers(a), ib = identifiers(b);
    for (size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
        std::string_view x = ia[i], y = ib[i];
        bool nx = all_digits(x), ny = all_digits(y);
        int c;
        if (nx && ny) {
            while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
            while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
            c = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        } else if (nx != ny) {
            c = nx ? -1 : 1;
        } else {
            c = x.compare(y);
        }
        if (c != 0) return c < 0 ? -1 : 1;
    }
    if (ia.size() == ib.size()) return 0;
    return ia.size() < ib.size() ? -1 : 1;
}

bool digits_at(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    std::string_view part = s.substr(pos, n);
    if (!all_digits(part)) return false;
    std::from_chars(part.data(), part.data() + n, out);
    return true;
}

Result<std::string, std::string> text_field(const json::Value& obj, std::string_view key) {
    const json::Value* v = obj.find(key);
    if (!v) return Err{json::missing_field(key)};
    if (!v->is_string())
        return Err{"`" + std::string(key) + "`: " + json::invalid_type(json::describe(*v), "a string")};
    return v->as_string();
}

Result<std::optional<std::string>, std::string> optional_text_field(const json::Value& obj,
                                                                    std::string_view key) {
    const json::Value* v = obj.find(key);
    if (!v || v->is_null()) return std::optional<std::string>{};
    if (!v->is_string())
        return Err{"`" + std::string(key) + "`: " + json::invalid_type(json::describe(*v), "a string")};
    return std::optional<std::string>(v->as_string());
}

struct Entry {
    WebAddress url;
    std::string signature;
};

Result<Entry, std::string> read_entry(const json::Value& obj) {
    auto url = text_field(obj, "url");
    if (!url) return Err{std::move(url).error()};
    auto signature = text_field(obj, "signature");
    if (!signature) return Err{std::move(signature).error()};
    auto address = parse_web_address(*url);
    if (!address) return Err{"`url`: " + address.error()};
    return Entry{std::move(address).value(), std::move(signature).value()};
}

}  // namespace

int compare_versions(const host::SemVer& a, const host::SemVer& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;  // a release follows its pre-releases
    return compare_pre(a.pre, b.pre);
}

bool is_rfc3339(std::string_view s) {
    int year, month, day, hour, minute, second;
    if (!digits_at(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits_at(s, 5, 2, month) ||
        s[7] != '-' || !digits_at(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') ||
        !digits_at(s, 11, 2, hour) || s[13] != ':' || !digits_at(s, 14, 2, minute) || s[16] != ':' ||
        !digits_at(s, 17, 2, second)) {
        return false;
    }
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap))
        return false;
    if (hour > 23 || minute > 59 || second > 60) return false;
    size_t pos = 19;
    if (pos < s.size() && s[pos] == '.') {
        size_t start = ++pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        if (pos == start) return false;
    }
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) return pos + 1 == s.size();
    int oh, om;
    return pos + 6 == s.size() && (s[pos] == '+' || s[pos] == '-') && digits_at(s, pos + 1, 2, oh) &&
           s[pos + 3] == ':' && digits_at(s, pos + 4, 2, om) && oh <= 23 && om <= 59;
}

Result<Updater, std::string> build_updater(UpdaterConfig config, std::string_view endpoint) {
    auto address = parse_web_address(endpoint);
    if (!address)
        return Err{"Ung\u00fcltige Update-Adresse " + std::string(endpoint) + ": " + address.error()};
    if (address->scheme != "https" && address->scheme != "http") {
        return Err{"Update-Adresse muss http oder https sein: " + std::string(endpoint)};
    }
    if (address->scheme == "http" && !config.insecure_transport_allowed) {
        return Err{"Update-Adresse muss https verwenden: " + std::string(endpoint)};
    }
    auto current = host::parse_semver(config.current_version);
    if (!current) return Err{"Programmversion nicht lesbar: " + current.error()};
    if (!config.pubkey.empty()) {
        if (auto key = host::check_update_pubkey(config.pubkey); !key) return Err{std::move(key).error()};
    }
    return Updater(std::move(config), std::move(address).value(), std::move(current).value());
}

Result<std::optional<Update>, CheckFailure> Updater::check() const {
    auto answer = http_get(HttpRequest{endpoint_.text(), "application/json", kManifestCap});
    if (!answer) return Err{CheckFailure{std::move(answer.error().text), answer.error().answered}};
    if (answer->status == 204) return std::optional<Update>{};
    if (answer->status < 200 || answer->status > 299) {
        return Err{CheckFailure{"Server antwortete mit Status " + std::to_string(answer->status), true}};
    }
    auto manifest = json::parse(answer->body);
    if (!manifest) return Err{CheckFailure{"Antwort ist kein JSON: " + manifest.error().text(), true}};
    auto update = evaluate(*manifest);
    if (!update) return Err{CheckFailure{std::move(update).error(), true}};
    return std::move(update).value();
}

Result<std::optional<Update>, std::string> Updater::evaluate(const json::Value& manifest) const {
    if (!manifest.is_object()) return Err{json::invalid_type(json::describe(manifest), "an object")};
    auto version_text = text_field(manifest, "version");
    if (!version_text) return Err{std::move(version_text).error()};
    std::string_view vt = *version_text;
    if (!vt.empty() && vt[0] == 'v') vt.remove_prefix(1);
    auto version = host::parse_semver(vt);
    if (!version) return Err{"`version`: " + version.error()};
    auto notes = optional_text_field(manifest, "notes");
    if (!notes) return Err{std::move(notes).error()};
    auto date = optional_text_field(manifest, "pub_date");
    if (!date) return Err{std::move(date).error()};
    if (*date && !is_rfc3339(**date)) return Err{"`pub_date` ist kein RFC-3339-Datum: " + **date};

    // Entries are read in full even when no update follows, so a broken manifest is noticed at once.
    std::optional<Entry> entry;
    const json::Value* platforms = manifest.find("platforms");
    if (platforms) {
        if (!platforms->is_object()) {
            return Err{"`platforms`: " + json::invalid_type(json::describe(*platforms), "an object")};
        }
        for (const json::Member& m : platforms->as_object()) {
            if (!m.value.is_object())
                return Err{"`platforms." + m.key +
                           "`: " + json::invalid_type(json::describe(m.value), "an object")};
            auto e = read_entry(m.value);
            if (!e) return Err{"`platforms." + m.key + "`: " + e.error()};
        }
        std::string with_kind = std::string(kTarget) + "-" + std::string(kInstallerKind);
        const json::Value* own = platforms->find(with_kind);
        if (!own) own = platforms->find(kTarget);
        if (own) entry = read_entry(*own).value();
    } else {
        auto e = read_entry(manifest);
        if (!e) return Err{std::move(e).error()};
        entry = std::move(e).value();
    }

    if (compare_versions(*version, current_) <= 0) return std::optional<Update>{};
    if (!entry) return Err{"kein Eintrag f\u00fcr " + std::string(kTarget) + " in `platforms`"};
    return std::optional<Update>(Update{*version_text, config_.current_version, std::move(*notes),
                                        std::move(*date), std::move(entry->url),
                                        std::move(entry->signature)});
}

Result<std::string, std::string> Updater::download(const Update& update) const {
    auto answer = http_get(HttpRequest{update.download.text(), "application/octet-stream", kInstallerCap});
    if (!answer) return Err{std::move(answer.error().text)};
    if (answer->status < 200 || answer->status > 299) {
        return Err{"Download antwortete mit Status " + std::to_string(answer->status)};
    }
    return std::move(answer->body);
}

Result<void, InstallFailure> Updater::install_from_bytes(const Update& update, std::string_view bytes) const {
    if (auto ok = verify_minisign(config_.pubkey, update.signature, bytes); !ok) {
        return Err{InstallFailure{"Signatur ung\u00fcltig: " + ok.error(), true}};
    }
    // Only this user can enter the folder, so the checked bytes are the ones that run.
    auto dir = platform::make_private_temp_dir("skarvell-update-");
    if (!dir) return Err{InstallFailure{std::move(dir).error()}};
    struct RemoveDir {
        std::filesystem::path path;
        ~RemoveDir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } cleanup{*dir};
    std::filesystem::path installer = *dir / "installer.run";
    if (auto w = write_file_atomic(installer, bytes); !w) return Err{InstallFailure{w.error().message}};
    if (::chmod(installer.c_str(), 0700) != 0) return Err{InstallFailure{describe_errno(errno)}};
    platform::ChildOptions options;
    options.timeout = config_.install_timeout;
    auto end = platform::run_child(installer, {"--" + config_.install_mode}, options);
    if (!end) return Err{InstallFailure{std::move(end).error()}};
    if (!end->success()) {
        switch (end->how) {
            case platform::ChildEnd::How::Exited:
                return Err{InstallFailure{"Installer endete mit Code " + std::to_string(end->code)}};
            case platform::ChildEnd::How::Signalled:
                return Err{
                    InstallFailure{"Installer wurde durch Signal " + std::to_string(end->code) + " beendet"}};
            default:
                return Err{InstallFailure{"Installer hat zu lange gebraucht und wurde beendet"}};
        }
    }
    return {};
}

}  // namespace sk::update
