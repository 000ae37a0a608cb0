#pragma once
// A new plan document from a new-plan draft: the draft is checked, the template chosen, the title
// block and legend placed on the sheet and the title fields filled. Nothing is written and no
// shared state changes; the command layer keeps the draft afterwards.

#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/document/document.hpp"
#include "model/document/draft.hpp"
#include "templates/template.hpp"

namespace sk::tpl {

// The layers of every new page, in this order.
inline constexpr std::string_view kNewPageLayers[] = {"Hintergrund", "Grundriss", "Flächen", "Fluchtwege",
                                                      "Symbole & Text"};
inline constexpr std::string_view kFirstPageName = "Seite 1";
inline constexpr std::string_view kTitleLabel = "Titel";

struct CreatePlanContext {
    std::span<const Template> templates;  // read only
    std::string now;                      // RFC 3339, UTC: created and modified
    std::string app_version;
};

struct CreatePlanError {
    enum class Kind : std::uint8_t { InvalidDraft, Template };
    Kind kind = Kind::InvalidDraft;
    std::vector<doc::DraftIssue> issues;  // InvalidDraft: every issue, in validation order
    TemplateError error;                  // Template

    // "Eingaben ungültig", or the template error's own text.
    std::string text() const;
};

Result<doc::Document, CreatePlanError> create_plan_from_draft(const doc::NewPlanDraft& draft,
                                                              const CreatePlanContext& context);

}  // namespace sk::tpl
