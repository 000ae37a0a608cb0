#pragma once
// A plan file's identity: which file on disk a path from the page means, how every spelling of it
// is keyed, the name the user sees, and its stamp. Worked out once from the page's path and asked by
// the open, the save, the locks, the crash copies and the file turns alike.

#include <optional>
#include <string>
#include <string_view>

#include "model/document/command_records.hpp"

namespace sk::cmd {

// Size and last-write time of a plan file, as the file system reports them.
using FileStamp = doc::PlanFileStamp;

struct PlanFile {
    // As the page gave it: what is read and written, and what the recent files list.
    std::string path;
    // The file that path names: links followed and the folder made absolute, so that every spelling
    // of one plan, a link to it or to its folder included, meets the same lock file and stamp. A plan
    // not yet written is named by its folder's real path and its own name; a path whose folder
    // cannot be resolved, or that names no file, stays as it is.
    std::string real;
    // plan_path_key of real: the same for every spelling of one file.
    std::string key;
    // The last component of path as UTF-8 text, for messages; empty when the path has none.
    std::string name;
    // Whether the file was there when it was named, so that real is final.
    bool found = false;

    static PlanFile at(std::string path);
    // The identity as it is now when the file was not there when named: a link that led nowhere
    // leads to the file once it is written. A file that was there keeps its identity.
    PlanFile settled() const { return found ? *this : at(path); }

    // The stamp the file has now; none while it does not exist or cannot be examined.
    std::optional<FileStamp> stamp() const;
    // The folder of the real file ("." when it has none), where its lock file lies.
    std::string folder() const;
};

// The plan file that a save to the page's path writes, and that its lock guards: the path with
// ".skplan" appended unless it ends in it.
PlanFile saved_plan_file(std::string_view path);

// The identity of a plan path: components joined by "/", with "\" read as a separator, empty and
// "." components dropped and a drive letter lower-cased; every other character stays as it is.
std::string plan_path_key(std::string_view path);

}  // namespace sk::cmd
