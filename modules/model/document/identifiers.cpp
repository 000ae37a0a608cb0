/*
 * Makes random identifiers and finds the assets a document uses. An identifier takes 16 bytes from
 * the kernel, gets its version bits set and is written as text; a new layer receives one this way.
 * The asset search walks the entity trees with its own stack and adds the photos of findings.
 */
#include "model/document/identifiers.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sk::doc {

namespace {

// Fills the whole buffer or fails. A read may deliver less than asked, so the loop continues
// behind the bytes it already has.
bool read_all(int fd, std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        // Zero means end of file, which would otherwise loop forever.
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The system's random source; /dev/urandom where getrandom(2) is missing. Without either the
// program cannot make identifiers that other plans will not repeat, so it stops.
void random_bytes(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        // A signal can interrupt the call before it delivers bytes; that is retried, while other
        // failures go to the fallback.
        if (r < 0 && errno == EINTR) continue;
        break;
    }
    if (got == n) return;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    // Fills only the rest and keeps the bytes getrandom already delivered.
    bool ok = fd >= 0 && read_all(fd, out + got, n - got);
    if (fd >= 0) ::close(fd);
    if (!ok) {
        std::fputs("[skarvell] no random source for new identifiers\n", stderr);
        std::abort();
    }
}

}  // namespace

std::string uuid_v4_text(std::array<std::uint8_t, 16> b) {
    // The high half of byte 6 becomes 4, the UUID version: 0xFF turns into 0x4F.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    // The top two bits become 10, the variant: 0xFF turns into 0xBF and 0x00 into 0x80. With the
    // version, 122 of the 128 bits stay random.
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    s.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before these bytes give groups of 8-4-4-4-12 digits, so 32 digits and 4 hyphens
        // make the 36 reserved characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += kHex[b[i] >> 4];
        s += kHex[b[i] & 15];
    }
    return s;
}

std::string new_id() {
    std::array<std::uint8_t, 16> b;
    random_bytes(b.data(), b.size());
    return uuid_v4_text(b);
}

Layer new_layer(std::string name) {
    Layer layer;
    layer.id = new_id();
    layer.name = std::move(name);
    layer.visible = true;
    layer.locked = false;
    return layer;
}

// The layer's visible flag is not consulted, so underlays on hidden layers count as well.
AssetIdSet collect_referenced_asset_ids(const Document& document) {
    AssetIdSet ids;
    // Groups are walked with a list of pending entities, not by recursion: their depth has no
    // bound in memory.
    std::vector<const Entity*> pending;
    auto walk = [&](const std::vector<Entity>& entities) {
        // Pushed in reverse so that the last-in, first-out list yields the entities in document
        // order. The pointers refer into the document, which must not change during the walk.
        for (auto it = entities.rbegin(); it != entities.rend(); ++it) pending.push_back(&*it);
        while (!pending.empty()) {
            const Entity* e = pending.back();
            pending.pop_back();
            if (const auto* u = std::get_if<entity::Underlay>(&e->v)) {
                ids.insert(u->asset_id);
            } else if (const auto* g = std::get_if<entity::Group>(&e->v)) {
                for (auto it = g->children.rbegin(); it != g->children.rend(); ++it) pending.push_back(&*it);
            }
        }
    };
    for (const Page& page : document.pages)
        for (const Layer& layer : page.layers) walk(layer.entities);
    for (const CustomSymbol& symbol : document.custom_symbols) walk(symbol.children);
    for (const Finding& finding : document.findings)
        for (const std::string& photo : finding.photos) ids.insert(photo);
    return ids;
}

}  // namespace sk::doc
