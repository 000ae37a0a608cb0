#pragma once
// Installer signatures in the minisign format, checked with Ed25519. The key and the signature are
// given as base64 texts of the whole minisign files (".pub" and ".minisig"), as the manifest and the
// build setting carry them.

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sk::update {

// Succeeds only when the signature was made over exactly these bytes by the key's owner, names that
// key, and its trusted comment is the one that was signed. Both the plain and the pre-hashed
// (BLAKE2b-512) forms of minisign are accepted. Failures are German descriptions.
Result<void, std::string> verify_minisign(std::string_view pubkey_base64, std::string_view signature_base64,
                                          std::string_view bytes);

}  // namespace sk::update
