#pragma once
// The rules a new-plan draft must meet, and the draft the new-plan dialog starts from.
// NewPlanDraft::validate is declared with the record and defined beside these.

#include <cstddef>

#include "model/document/draft.hpp"

namespace sk::doc {

// Limits of the rules, shared with the user interface's own hints.
inline constexpr double kMinScaleRatio = 1.0;
inline constexpr double kMaxScaleRatio = 10000.0;
inline constexpr double kMaxMarginMm = 50.0;
inline constexpr double kMinDrawingAreaMm = 50.0;
inline constexpr std::size_t kMaxLogoDataUriBytes = 4 * 1024 * 1024;
// Characters (code points) of one title-block field's text; the user interface caps its fields so.
inline constexpr std::size_t kMaxTitleValueChars = 200;

// A3 landscape, margins of 10 mm, 1:100, metres and degrees, placeholder logo, no template,
// no fields, legend in German. It passes validate.
NewPlanDraft default_new_plan_draft();

}  // namespace sk::doc
