#pragma once
// The pictures of an opened plan, handed to the page apart from its document. As base64 inside the
// reply they would be a third larger and cross the page as text: decoded from UTF-8, parsed as JSON,
// decoded from base64 again before the picture itself is decoded. Apart, the reply is the drawing
// alone and each picture comes as raw bytes in a call of its own. Only what an open put here is ever
// handed out, each picture once, and only to the caller that knows the key of that open: nothing the
// page sends names a file.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "model/document/document.hpp"

namespace sk::cmd {

struct ServiceState;

using PictureBytes = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

// A document's reply with every asset's data the empty text, and the bytes of those assets.
struct PicturesApart {
    std::string reply;
    PictureBytes pictures;
};

// Splits the document so; the document itself is left as it was. Fails with a base64 text that the
// plan reader would not have produced, or a document the reply writer refuses.
Result<PicturesApart, std::string> pictures_apart(doc::Document& document);

// Keeps the pictures under a new key, which it answers; the pictures of an earlier open that were
// not taken are let go.
std::string shelve_plan_pictures(ServiceState& svc, PictureBytes pictures);

// The bytes of one kept picture, once: none for another key, an id not kept, or one given already.
// A picture is let go once both its bytes and its reduction (reduced_plan_picture) were given.
std::optional<std::vector<std::uint8_t>> take_plan_picture(ServiceState& svc, std::string_view key,
                                                           std::string_view id);

// One kept picture halved three times where it is a large PNG or JPEG (a side of 2048 pixels or
// more), for the page to show before, and unless, it needs the picture's own pixels: 16 bytes of
// the picture's width and height and the reduced one's (each 32 bits, least significant byte
// first), then its RGBA pixels row by row. Empty for any other picture; once, like
// take_plan_picture.
std::optional<std::vector<std::uint8_t>> reduced_plan_picture(ServiceState& svc, std::string_view key,
                                                              std::string_view id);

// The reply of an open with its pictures apart: {"document": the document's reply, "pictures": key}.
std::string pictures_apart_reply(std::string document_reply, std::string_view key);

}  // namespace sk::cmd
