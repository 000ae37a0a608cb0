/*
 * Resolves a path to the file it means and derives from that the key by which spellings are
 * compared. PlanFile::at fills all fields at once: the real path comes first, and the key is built
 * from it. A file that does not exist yet is resolved through its folder, with found left false so
 * that settled() resolves it again later.
 */
#include "commands/plan_identity.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "commands/text.hpp"

namespace sk::cmd {

namespace {

std::optional<std::string> realpath_of(const std::string& path) {
    // realpath allocates the result with malloc, so it has to go back through free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

// The real path, and whether the file itself was resolved.
std::pair<std::string, bool> real_plan_path(const std::string& path, std::string_view name) {
    if (!names_a_file(path)) return {path, false};
    if (auto real = realpath_of(path)) return {*real, true};
    if (name.empty()) return {path, false};
    std::string_view trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    // For "/a/b.skplan/" the trailing slash is gone by now, and taking off the 8 characters of the
    // name leaves "/a/".
    std::string folder(trimmed.substr(0, trimmed.size() - name.size()));
    auto real_folder = realpath_of(folder.empty() ? std::string(".") : folder);
    if (!real_folder) return {path, false};
    // The root already ends in a slash, so this avoids "//b.skplan".
    if (real_folder->back() != '/') *real_folder += '/';
    return {*real_folder + std::string(name), false};
}

}  // namespace

PlanFile PlanFile::at(std::string path) {
    PlanFile file;
    // name is a view into path, so path may be moved away only after the last use of name.
    std::string_view name = last_component(path);
    file.name = lossy_utf8(name);
    std::tie(file.real, file.found) = real_plan_path(path, name);
    file.key = plan_path_key(file.real);
    file.path = std::move(path);
    return file;
}

std::optional<FileStamp> PlanFile::stamp() const {
    // c_str() ends at a NUL, so without this check a different file could be examined.
    if (!names_a_file(path)) return std::nullopt;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::string PlanFile::folder() const {
    std::string out = real;
    // The trailing slash stays: "/a/b.skplan" gives "/a/".
    out.resize(out.size() - last_component(out).size());
    if (out.empty()) out = ".";
    return out;
}

PlanFile saved_plan_file(std::string_view path) { return PlanFile::at(ensure_extension(path, "skplan")); }

// Works on the text alone, without the file system: "C:\Plans\.\a.skplan" becomes
// "c:/Plans/a.skplan", while ".." is kept.
std::string plan_path_key(std::string_view path) {
    std::string key;
    std::size_t i = 0;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) key += '/';
    std::vector<std::string_view> parts;
    while (i <= path.size()) {
        std::size_t j = path.find_first_of("/\\", i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (!part.empty() && part != ".") parts.push_back(part);
        i = j + 1;
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) key += '/';
        std::string_view part = parts[k];
        // A Windows drive ("C:") names the same drive in either letter case.
        if (k == 0 && key.empty() && part.size() == 2 && part[1] == ':' &&
            ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'))) {
            key += static_cast<char>(part[0] | 0x20);
            key += ':';
        } else {
            key.append(part);
        }
    }
    return key;
}

}  // namespace sk::cmd
