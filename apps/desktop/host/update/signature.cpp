/*
 * Checks bytes against a minisign key and signature in fixed stages: decode the key, decode the
 * signature, compare the key ids, verify the bytes, verify the comment. Each stage has its own
 * German failure text, and success is reported after the last one. lines_of returns views into the
 * decoded texts, so verify_minisign holds those texts until it ends.
 */
#include "update/signature.hpp"

#include <sodium.h>

#include <array>
#include <mutex>
#include <vector>

#include "base/base64.hpp"

namespace sk::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// The lines of a minisign file without their line ends ("\r\n" too).
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final line end adds no empty line: "a\nb\n" gives two lines, while "a\n\nb" gives three
    // with an empty one between.
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    return lines;
}

bool sodium_ready() {
    // sodium_init returns 1 when the library was already initialised, which counts as ready. The
    // static keeps the first result, a failure included.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

Result<void, std::string> verify_minisign(std::string_view pubkey_base64, std::string_view signature_base64,
                                          std::string_view bytes) {
    if (!sodium_ready()) return Err{std::string("Signaturpr\u00fcfung nicht verf\u00fcgbar")};
    if (pubkey_base64.empty())
        return Err{std::string("Kein \u00f6ffentlicher Schl\u00fcssel f\u00fcr Updates eingebaut")};

    auto key_file = base64_decode(pubkey_base64);
    if (!key_file) return Err{"Update-Schl\u00fcssel ist kein Base64-Text: " + key_file.error()};
    auto key_lines = lines_of(*key_file);
    if (key_lines.size() < 2 || key_lines[0].substr(0, kUntrusted.size()) != kUntrusted) {
        return Err{std::string("Update-Schl\u00fcssel ohne Kommentarzeile")};
    }
    auto key = base64_decode(key_lines[1]);
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42. The exact size must hold before the
    // fixed offsets below are used.
    if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || key->substr(0, 2) != "Ed") {
        return Err{std::string("Update-Schl\u00fcssel ist kein Ed25519-Schl\u00fcssel im minisign-Format")};
    }
    std::string_view key_id = std::string_view(*key).substr(2, 8);
    std::string_view public_key = std::string_view(*key).substr(10);

    auto sig_file = base64_decode(signature_base64);
    if (!sig_file) return Err{"Signatur ist kein Base64-Text: " + sig_file.error()};
    auto sig_lines = lines_of(*sig_file);
    if (sig_lines.size() < 4 || sig_lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
        sig_lines[2].substr(0, kTrusted.size()) != kTrusted) {
        return Err{std::string("Signatur ist nicht im minisign-Format")};
    }
    auto sig = base64_decode(sig_lines[1]);
    auto global = base64_decode(sig_lines[3]);
    // The file signature has 2 + 8 + 64 = 74 bytes, the comment's signature just its 64. libsodium
    // receives both as bare pointers without a length, so these sizes must be checked here.
    if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES) {
        return Err{std::string("Signatur ist nicht im minisign-Format")};
    }
    std::string_view algorithm = std::string_view(*sig).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") return Err{std::string("Unbekanntes Signaturverfahren")};
    std::string_view signature = std::string_view(*sig).substr(10);
    // The id merely tells which key was meant; comparing it gives a wrong key a clearer message
    // than a failed verification would.
    if (std::string_view(*sig).substr(2, 8) != key_id) {
        return Err{std::string("Signatur stammt von einem anderen Schl\u00fcssel")};
    }

    int ok;
    // "ED" signs the 64-byte BLAKE2b digest of the file, "Ed" the file's bytes themselves. Mixing
    // up the two makes a genuine signature fail.
    if (algorithm == "ED") {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), bytes_of(bytes), bytes.size(), nullptr, 0);
        ok = crypto_sign_verify_detached(bytes_of(signature), digest.data(), digest.size(),
                                         bytes_of(public_key));
    } else {
        ok = crypto_sign_verify_detached(bytes_of(signature), bytes_of(bytes), bytes.size(),
                                         bytes_of(public_key));
    }
    if (ok != 0) return Err{std::string("Signatur passt nicht zur Datei")};

    // The trusted comment is signed together with the signature, so a changed comment is caught.
    std::string signed_comment(signature);
    // The signed text is the 64 signature bytes followed by the comment without its "trusted
    // comment: " prefix.
    signed_comment += sig_lines[2].substr(kTrusted.size());
    if (crypto_sign_verify_detached(bytes_of(*global), bytes_of(signed_comment), signed_comment.size(),
                                    bytes_of(public_key)) != 0) {
        return Err{std::string("Signatur-Kommentar wurde ver\u00e4ndert")};
    }
    return {};
}

}  // namespace sk::update
