#pragma once
// The new-plan wizard's settings: what a plan that is about to be created looks like. The wizard
// sends one, the settings file keeps the last one used, and the draft rules judge it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/document/page.hpp"

namespace sk::doc {

// One broken rule of a draft: the dotted path of the field in the draft's JSON key names
// ("scale.ratio", "sheet.margins.left") and the German text shown to the user.
struct DraftIssue {
    std::string field;
    std::string message;
    friend bool operator==(const DraftIssue&, const DraftIssue&) = default;
};

struct SheetDraft {
    PaperFormat format = PaperFormat::A4;
    Orientation orientation = Orientation::Portrait;
    Margins margins;
    friend bool operator==(const SheetDraft&, const SheetDraft&) = default;
};

struct TitleBlockDraft {
    std::optional<std::string> template_id;  // written as null when absent
    LogoRef logo;
    std::map<std::string, std::string, std::less<>> fields;  // title-field key to its text
    std::vector<std::string> legend_languages;
    friend bool operator==(const TitleBlockDraft&, const TitleBlockDraft&) = default;
};

struct NewPlanDraft {
    PlanType plan_type = PlanType::EscapeRescue;
    SheetDraft sheet;
    Scale scale;
    Units units;
    TitleBlockDraft title_block;
    friend bool operator==(const NewPlanDraft&, const NewPlanDraft&) = default;

    // Every rule the draft breaks, in a fixed order (scale, margins top to left, drawing area,
    // legend languages, logo image, logo size); nothing when it is acceptable, never an empty
    // list. Defined with the draft rules.
    std::optional<std::vector<DraftIssue>> validate() const;
};

}  // namespace sk::doc
