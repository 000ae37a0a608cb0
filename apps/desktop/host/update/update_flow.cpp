/*
 * Takes an update from the configured address to the installed file. check_for_update resolves the
 * address, reads latest.json from a server or a folder and has an Updater judge it; install_update
 * repeats that check, fetches the installer from the same kind of source and passes its bytes to
 * install_from_bytes. The refused record links the two: installing writes it when an installer is
 * refused, and checking reads it to hold back the same version with the same signature.
 */
#include "update/update_flow.hpp"

#include "model/json/parse.hpp"
#include "update/refused_update.hpp"

namespace sk::update {
namespace {

// Invalid UTF-8 sequences become U+FFFD, as a lossy reading of the bytes would give.
std::string utf8_lossy(std::string_view in) {
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        // The lead byte gives the length: 0x41 is 1, 0xC3 is 2, 0xE2 is 3, 0xF0 is 4. A stray
        // continuation byte such as 0x80 gives 0 and is replaced.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the input fails here, before the loop could read past
        // it.
        bool ok = len > 0 && i + len <= in.size();
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
            auto d = static_cast<unsigned char>(in[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, surrogates and values above U+10FFFF. C0 AF, for example,
        // decodes to 0x2F, a slash, but two bytes must give at least 0x80.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
            ok = false;
        }
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so valid text after a broken lead byte survives: E2 41
            // becomes U+FFFD followed by "A".
            ++i;
        }
    }
    return out;
}

bool ends_with_run(std::string_view name) {
    // Without this the subtraction below would wrap around for short names.
    if (name.size() < 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so .RUN counts too.
    return tail[0] == '.' && (tail[1] | 0x20) == 'r' && (tail[2] | 0x20) == 'u' && (tail[3] | 0x20) == 'n';
}

// A found update whose installer was refused before, with the same signature, is not offered again.
Result<CheckResult, std::string> unless_refused(const UpdateContext& context, CheckResult checked) {
    if (!checked.update) return checked;
    auto refused = read_refused_update(context.refused_record);
    // Both version and signature must match the record, so the same version signed anew is offered
    // again.
    if (!refused || refused->version != checked.update->version ||
        refused->signature_digest != signature_digest(checked.update->signature)) {
        return checked;
    }
    return Err{"Version " + refused->version +
               " wird nicht mehr angeboten: Der Installer hat die Signaturpr\u00fcfung nicht bestanden (" +
               refused->reason + "). Erst eine neu signierte Ausgabe wird wieder angeboten."};
}

std::string not_offered_again(const Update& update) {
    return ". Version " + update.version + " wird nicht mehr angeboten.";
}

}  // namespace

bool updates_offered(std::string_view pubkey) {
    return pubkey.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

Result<CheckResult, std::string> check_for_update(const UpdateContext& context) {
    // Comes first, so a build without a key does not even look at the address.
    if (!updates_offered(context.updater.pubkey)) return Err{std::string(kNoUpdateKey)};
    auto location = resolve_update_location(context.setting, context.builtin_default, context.style);
    if (!location) return Err{std::move(location).error()};
    if (auto* web = std::get_if<WebLocation>(&*location)) {
        auto updater = build_updater(context.updater, web->address.text());
        if (!updater) return Err{std::move(updater).error()};
        auto update = updater->check();
        if (!update)
            return Err{update_error_message(*location, update.error().text, update.error().answered)};
        // The location travels with the result, and install_update uses it to choose between
        // folder and download.
        return unless_refused(context, CheckResult{std::move(*location), std::move(update).value()});
    }
    const auto& file = std::get<FileLocation>(*location);
    auto bytes = read_capped_file(file.manifest_path, kManifestCap, kManifestLabel);
    if (!bytes) return Err{update_error_message(*location, bytes.error())};
    auto manifest = json::parse(*bytes);
    if (!manifest) return Err{"latest.json ist ung\u00fcltig: " + manifest.error().text()};
    // A folder has no endpoint, but build_updater asks for one; the manifest has already been
    // read, so the placeholder just fills that place.
    auto updater = build_updater(context.updater, kFolderPlaceholder);
    if (!updater) return Err{std::move(updater).error()};
    auto update = updater->evaluate(*manifest);
    if (!update) return Err{"latest.json passt nicht: " + update.error()};
    return unless_refused(context, CheckResult{std::move(*location), std::move(update).value()});
}

Result<std::string, std::string> installer_file_name(const WebAddress& download) {
    std::string_view path = download.path;
    size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Decoding has to come before the checks: a%2Fb.run looks like a single name but becomes
    // a/b.run, which is then refused for its slash.
    std::string name = utf8_lossy(percent_decode(last));
    // A NUL would end the name early in the file system call, naming another file than checked here.
    bool plain = !name.empty() && name != ".." &&
                 name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
    if (plain && ends_with_run(name)) return name;
    return Err{"Kein Installer in latest.json angegeben (" + download.text() + ")"};
}

Result<void, std::string> install_update(const UpdateContext& context) {
    // Checks afresh, so what gets installed is what the manifest lists now, not what an earlier
    // check reported.
    auto checked = check_for_update(context);
    if (!checked) return Err{std::move(checked).error()};
    if (!checked->update) return Err{std::string("Es ist kein neueres Update verf\u00fcgbar.")};
    const Update& update = *checked->update;
    // A refused installer is remembered, so the next check says so instead of offering it again.
    auto failed = [&](std::string_view prefix, const InstallFailure& f) -> Result<void, std::string> {
        // Failures other than a refusal are not recorded, so the same update stays on offer for
        // another try.
        if (!f.refused || context.refused_record.empty()) return Err{std::string(prefix) + f.text};
        remember_refused_update(context.refused_record,
                                RefusedUpdate{update.version, signature_digest(update.signature), f.text});
        return Err{std::string(prefix) + f.text + not_offered_again(update)};
    };
    if (auto* file = std::get_if<FileLocation>(&checked->location)) {
        auto name = installer_file_name(update.download);
        if (!name) return Err{std::move(name).error()};
        std::string path = path_in_folder(manifest_folder(*file), *name, file->style);
        auto bytes = read_capped_file(path, kInstallerCap, kInstallerLabel);
        if (!bytes) return Err{std::move(bytes).error()};
        auto updater = build_updater(context.updater, kFolderPlaceholder);
        if (!updater) return Err{std::move(updater).error()};
        if (auto ok = updater->install_from_bytes(update, *bytes); !ok)
            return failed("Installation abgelehnt oder fehlgeschlagen: ", ok.error());
        return {};
    }
    // The manifest's download address has to meet the same rules as one typed in, so plain http
    // works only within the home network.
    auto allowed = require_web_address(update.download.text(), context.builtin_default, context.style);
    if (!allowed) return Err{"Download-Adresse abgelehnt: " + allowed.error()};
    const WebAddress& endpoint = std::get<WebLocation>(checked->location).address;
    auto updater = build_updater(context.updater, endpoint.text());
    if (!updater) return Err{std::move(updater).error()};
    auto bytes = updater->download(update);
    // A failed download does not go through failed(), so it never marks the version as refused.
    if (!bytes) return Err{"Installation fehlgeschlagen: " + bytes.error()};
    if (auto ok = updater->install_from_bytes(update, *bytes); !ok)
        return failed("Installation fehlgeschlagen: ", ok.error());
    return {};
}

}  // namespace sk::update
