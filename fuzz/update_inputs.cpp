// The updater's readers of what an update location or a manifest holds: entered locations in both
// path styles, manifests, minisign keys and signatures, and installer names of download addresses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/base64.hpp"
#include "model/json/parse.hpp"
#include "update/location.hpp"
#include "update/signature.hpp"
#include "update/update_flow.hpp"
#include "update/updater.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace sk::update;
    switch (data[0] % 4) {
        case 0:
            for (PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
                auto loc = parse_update_location(rest, "http://10.0.0.1/updates/latest.json", style);
                if (loc) (void)update_error_message(*loc, "x");
                if (loc && std::holds_alternative<FileLocation>(*loc)) {
                    (void)manifest_folder(std::get<FileLocation>(*loc));
                }
            }
            break;
        case 1: {
            static const Updater updater = [] {
                UpdaterConfig config;
                config.current_version = "1.4.2";
                return build_updater(config, kFolderPlaceholder).value();
            }();
            if (auto manifest = sk::json::parse(rest)) {
                if (auto update = updater.evaluate(*manifest); update && *update) {
                    (void)installer_file_name((*update)->download);
                }
            }
            break;
        }
        case 2: {
            // key file, signature file and signed bytes, split at the first two NUL bytes
            size_t a = rest.find('\0');
            size_t b = a == std::string_view::npos ? a : rest.find('\0', a + 1);
            if (b == std::string_view::npos) break;
            (void)verify_minisign(sk::base64_encode(rest.substr(0, a)),
                                  sk::base64_encode(rest.substr(a + 1, b - a - 1)), rest.substr(b + 1));
            break;
        }
        default:
            if (auto address = parse_web_address(rest)) {
                (void)address->text();
                (void)installer_file_name(*address);
            }
            (void)percent_decode(rest);
            break;
    }
    return 0;
}
