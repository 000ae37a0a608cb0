#pragma once
// Object information attached to signs, groups and custom symbols. Every optional text keeps
// three states (not set, empty, text) and the two switches keep "not set" apart from false,
// because the evaluation treats an unset useForEvaluation as true.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sk::doc {

struct InfoField {
    std::string label;
    std::string value;
    friend bool operator==(const InfoField&, const InfoField&) = default;
};

struct ObjectInfo {
    std::optional<std::string> description;
    std::map<std::string, std::string, std::less<>> legend_texts;
    std::optional<std::string> number;
    std::optional<std::string> sort_key;
    std::optional<std::string> norm;
    std::optional<std::string> status;
    std::optional<std::string> position;
    std::optional<bool> use_for_evaluation;
    std::optional<bool> use_for_legend;
    bool no_mirror = false;
    bool no_rotate = false;
    bool no_scale = false;
    bool own_snap_only = false;
    std::vector<InfoField> extra;
    friend bool operator==(const ObjectInfo&, const ObjectInfo&) = default;
};

}  // namespace sk::doc
