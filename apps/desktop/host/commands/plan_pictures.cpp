#include "commands/plan_pictures.hpp"

#include <mutex>

#include "base/base64.hpp"
#include "commands/service_state.hpp"
#include "model/document/identifiers.hpp"
#include "model/document/record_json.hpp"
#include "shell/call.hpp"

namespace sk::cmd {

Result<PicturesApart, std::string> pictures_apart(doc::Document& document) {
    PicturesApart out;
    std::vector<std::string> texts;
    texts.reserve(document.assets.size());
    for (auto& [id, asset] : document.assets) {
        auto bytes = base64_decode(asset.data);
        if (!bytes) return Err{"Bild " + id + ": " + bytes.error()};
        out.pictures.emplace(id, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
    // The texts step aside while the reply is written, and come back.
    for (auto& [id, asset] : document.assets) texts.push_back(std::exchange(asset.data, std::string()));
    auto reply = doc::reply_json(document);
    std::size_t i = 0;
    for (auto& [id, asset] : document.assets) asset.data = std::move(texts[i++]);
    if (!reply) return Err{doc::write_error_text(reply.error())};
    out.reply = std::move(reply).value();
    return out;
}

std::string shelve_plan_pictures(ServiceState& svc, PictureBytes pictures) {
    std::string key = doc::new_id();
    PictureBytes before;
    {
        std::lock_guard g(svc.pictures_mutex);
        before = std::exchange(svc.plan_pictures, std::move(pictures));
        svc.plan_pictures_key = key;
    }
    // The pictures nobody took go here, outside the lock.
    before.clear();
    return key;
}

std::optional<std::vector<std::uint8_t>> take_plan_picture(ServiceState& svc, std::string_view key,
                                                           std::string_view id) {
    std::lock_guard g(svc.pictures_mutex);
    if (svc.plan_pictures_key.empty() || key != svc.plan_pictures_key) return std::nullopt;
    auto it = svc.plan_pictures.find(id);
    if (it == svc.plan_pictures.end()) return std::nullopt;
    std::vector<std::uint8_t> bytes = std::move(it->second);
    svc.plan_pictures.erase(it);
    if (svc.plan_pictures.empty()) svc.plan_pictures_key.clear();
    return bytes;
}

std::string pictures_apart_reply(std::string document_reply, std::string_view key) {
    std::string out;
    out.reserve(document_reply.size() + key.size() + 32);
    out += "{\"document\":";
    out += document_reply;
    out += ",\"pictures\":";
    out += host::json_quote(key);
    out += '}';
    return out;
}

}  // namespace sk::cmd
