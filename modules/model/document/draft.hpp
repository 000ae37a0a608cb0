#pragma once
// The new-plan wizard's settings: what a plan that is about to be created looks like. The wizard
// sends one, the settings file keeps the last one used, and the draft rules judge it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/document/page.hpp"

namespace sk::doc {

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
};

}  // namespace sk::doc
