/*
 * Splits an opened document into a reply without picture data and the raw picture bytes, then
 * hands those bytes out on request. The bytes pass from pictures_apart to shelve_plan_pictures,
 * which stores them in ServiceState and answers the key that pictures_apart_reply puts beside the
 * document. Both later requests go through give, which does the checking and the marking under
 * pictures_mutex; copying and decoding happen after that lock is released.
 */
#include "commands/plan_pictures.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/base64.hpp"
#include "commands/service_state.hpp"
#include "io-import/image_import.hpp"
#include "model/document/identifiers.hpp"
#include "model/document/record_json.hpp"
#include "model/json/writer.hpp"

namespace sk::cmd {

Result<PicturesApart, std::string> pictures_apart(doc::Document& document) {
    PicturesApart out;
    std::vector<std::string> texts;
    texts.reserve(document.assets.size());
    for (auto& [id, asset] : document.assets) {
        // Decoding is finished for all assets before any text is moved out, so an error return
        // here leaves the document untouched.
        auto bytes = base64_decode(asset.data);
        if (!bytes) return Err{"Bild " + id + ": " + bytes.error()};
        out.pictures.emplace(id, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
    // The texts step aside while the reply is written, and come back.
    for (auto& [id, asset] : document.assets) texts.push_back(std::exchange(asset.data, std::string()));
    auto reply = doc::reply_json(document);
    std::size_t i = 0;
    // The assets are not added to or removed between the loops, so the same order gives each text
    // back to its own asset.
    for (auto& [id, asset] : document.assets) asset.data = std::move(texts[i++]);
    // Checked only now, because an earlier return would leave the document with empty asset texts.
    if (!reply) return Err{doc::write_error_text(reply.error())};
    out.reply = std::move(reply).value();
    return out;
}

std::string shelve_plan_pictures(ServiceState& svc, PictureBytes pictures) {
    std::string key = doc::new_id();
    std::map<std::string, KeptPicture, std::less<>> kept, before;
    for (auto& [id, bytes] : pictures)
        kept.emplace(id, KeptPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))});
    {
        // Pictures and key change under one lock, so give never pairs an old key with new
        // pictures.
        std::lock_guard g(svc.pictures_mutex);
        before = std::exchange(svc.plan_pictures, std::move(kept));
        svc.plan_pictures_key = key;
    }
    // The pictures nobody took go here, outside the lock.
    before.clear();
    return key;
}

namespace {

// The key is compared in constant time, as every token.
bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // A difference stays in diff once set: 'a' against 'b' gives 0x61 ^ 0x62 = 3, and later equal
    // bytes cannot clear it.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The bytes of a kept picture for one of its two answers, each given once; the picture goes once
// both were.
std::shared_ptr<const std::vector<std::uint8_t>> give(ServiceState& svc, std::string_view key,
                                                      std::string_view id, bool reduced) {
    std::lock_guard g(svc.pictures_mutex);
    // The stored key is empty when nothing is kept, and same_key would match it with an empty
    // argument.
    if (svc.plan_pictures_key.empty() || !same_key(key, svc.plan_pictures_key)) return nullptr;
    auto it = svc.plan_pictures.find(id);
    if (it == svc.plan_pictures.end()) return nullptr;
    bool& given = reduced ? it->second.reduced_given : it->second.given;
    if (given) return nullptr;
    given = true;
    // The shared pointer is copied before the erase, which destroys the entry that it and the
    // reference given belong to.
    auto bytes = it->second.bytes;
    if (it->second.given && it->second.reduced_given) svc.plan_pictures.erase(it);
    if (svc.plan_pictures.empty()) svc.plan_pictures_key.clear();
    return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> take_plan_picture(ServiceState& svc, std::string_view key,
                                                           std::string_view id) {
    auto bytes = give(svc, key, id, false);
    if (!bytes) return std::nullopt;
    // Copied, not moved: the entry may still hold these bytes for the reduced answer.
    return *bytes;
}

std::optional<std::vector<std::uint8_t>> reduced_plan_picture(ServiceState& svc, std::string_view key,
                                                              std::string_view id) {
    constexpr unsigned kSteps = 3;
    constexpr std::uint32_t kLargeSide = 2048;
    // This uses up the reduced answer even when decoding fails below; asking again gives nullopt,
    // not another empty vector.
    auto bytes = give(svc, key, id, true);
    if (!bytes) return std::nullopt;
    std::vector<std::uint8_t> out;
    auto r = imp::decode_reduced(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), kSteps);
    // The longer full side decides: 2048 x 100 goes on, 2047 x 2047 gets the empty answer.
    if (!r || std::max(r->full_width, r->full_height) < kLargeSide) return out;
    out.reserve(16 + r->pixels.data.size());
    // Lowest byte first: a width of 4000 (0x0FA0) becomes A0 0F 00 00.
    for (std::uint32_t v : {r->full_width, r->full_height, r->pixels.width, r->pixels.height})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    out.insert(out.end(), r->pixels.data.begin(), r->pixels.data.end());
    return out;
}

std::string pictures_apart_reply(std::string document_reply, std::string_view key) {
    std::string out;
    out.reserve(document_reply.size() + key.size() + 32);
    out += "{\"document\":";
    // Inserted unchanged, so it must already be complete JSON; only the key is quoted here.
    out += document_reply;
    out += ",\"pictures\":";
    json::append_quoted(out, key);
    out += '}';
    return out;
}

}  // namespace sk::cmd
