/*
 * Serves files below one canonical root folder. open resolves that folder once; lookup decodes a
 * request path, vets its segments, resolves symbolic links, compares the result with the root and
 * only then opens and reads the file. The order matters: a check made before decoding or before
 * link resolution would judge a different path from the one opened.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "http.hpp"

namespace sk::bridge {
namespace {

// realpath allocates the result itself when given a null buffer, hence the free as deleter. An
// empty string stands for any failure, such as a missing entry.
std::string canonical(const std::string& p) {
    std::unique_ptr<char, decltype(&std::free)> r(::realpath(p.c_str(), nullptr), &std::free);
    return r ? std::string(r.get()) : std::string();
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string content_type_for(std::string_view name) {
    auto dot = name.rfind('.');
    auto slash = name.rfind('/');
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext;
    for (char c : name.substr(dot + 1)) ext.push_back(lower(c));
    struct Kind {
        const char* ext;
        const char* type;
    };
    static constexpr Kind kinds[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"txt", "text/plain; charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"bmp", "image/bmp"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"pdf", "application/pdf"},
        {"xml", "application/xml"},
    };
    for (const auto& k : kinds)
        if (ext == k.ext) return k.type;
    return "application/octet-stream";
}

Result<StaticFiles, std::string> StaticFiles::open(const std::string& dir) {
    std::string root = canonical(dir);
    struct stat st {};
    if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Err{std::string("UI-Ordner nicht gefunden: ") + dir};
    if (root == "/") root.clear();  // every path then starts with the single "/" joined below
    return StaticFiles(std::move(root));
}

Result<ServedFile, int> StaticFiles::lookup(std::string_view url_path) const {
    auto decoded = percent_decode(url_path);
    if (!decoded || decoded->empty() || decoded->front() != '/') return Err{400};
    std::string rel = *decoded;
    if (rel.back() == '/') rel += "index.html";

    // Every segment must name an entry: no ".", no "..", no empty segment, no backslash tricks.
    std::string joined;
    // Starts past the leading slash. Decoding came first, so an encoded "%2F" separates segments
    // here too, and "/a//b" yields an empty segment and a 404.
    std::size_t start = 1;
    while (start <= rel.size()) {
        auto end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        std::string_view seg = std::string_view(rel).substr(start, end - start);
        if (seg.empty() || seg == "." || seg == ".." || seg.find('\\') != std::string_view::npos)
            return Err{404};
        joined += '/';
        joined += seg;
        start = end + 1;
    }

    // Symbolic links inside the folder are followed, but the resolved file must stay inside it.
    std::string real = canonical(root_ + joined);
    // The prefix alone would let "/srv/ui2/x" pass for the root "/srv/ui"; the slash demanded
    // right after the prefix stops that. The size test comes first so that this index is in range.
    if (real.empty() || real.size() <= root_.size() + 1 || real.compare(0, root_.size(), root_) != 0 ||
        real[root_.size()] != '/')
        return Err{404};

    // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG test then rejects.
    // O_NOFOLLOW refuses a last component that became a link after it was resolved.
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return Err{404};
    struct stat st {};
    // Type and size are asked of the open descriptor, not of the path, so they belong to the very
    // file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
        ::close(fd);
        return Err{404};
    }
    ServedFile f;
    f.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < f.bytes.size()) {
        ssize_t n = ::read(fd, f.bytes.data() + got, f.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    f.bytes.resize(got);  // a file that shrank while read is served as far as it went
    f.content_type = content_type_for(real);
    f.is_index = real == root_ + "/index.html";
    return f;
}

}  // namespace sk::bridge
