#pragma once
// The built user interface, served from one folder and nothing outside it.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sk::bridge {

struct ServedFile {
    std::string content_type;
    std::string bytes;
    bool is_index = false;  // the folder's index.html, which gets the page script
};

class StaticFiles {
  public:
    static constexpr std::size_t kMaxFileSize = 256u * 1024u * 1024u;

    // The folder must exist; it is resolved once, so a later rename does not move the root.
    static Result<StaticFiles, std::string> open(const std::string& dir);

    // Looks up a request path (still percent-encoded, without the query). "/" and every path that
    // ends in "/" mean its index.html. Fails with the HTTP status to answer: 400 for a malformed
    // path, 404 for anything missing, not a regular file, or resolving outside the folder.
    Result<ServedFile, int> lookup(std::string_view url_path) const;

    const std::string& root() const { return root_; }

  private:
    explicit StaticFiles(std::string root) : root_(std::move(root)) {}
    std::string root_;  // canonical, no trailing slash
};

// The Content-Type for a file name by its extension; unknown kinds are plain bytes.
std::string content_type_for(std::string_view name);

}  // namespace sk::bridge
