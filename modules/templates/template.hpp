#pragma once
// Title-block templates: which ids belong to the user, the checks every stored or saved template
// passes, the list entry the user interface shows, and the error of the template module.
// The records themselves (Template, TitleBlockLayout, FieldSpec, LegendLayout) are command-channel
// records of the document model and are read and written by its record engine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "model/document/command_records.hpp"
#include "model/document/schema.hpp"

namespace sk::tpl {

using doc::FieldSpec;
using doc::LegendLayout;
using doc::Template;
using doc::TitleBlockLayout;

// The key of the plan-title field that every page's title block carries besides its template
// fields; no template field may take it.
inline constexpr std::string_view kTitleKey = "title";
inline constexpr std::string_view kUserIdPrefix = "user-";

// Limits of a template's validation, inclusive on the accepting side.
inline constexpr std::uint64_t kMinColumns = 1;
inline constexpr std::uint64_t kMaxColumns = 6;
inline constexpr std::size_t kMaxFields = 40;
inline constexpr double kMaxWidth = 1000.0;
inline constexpr double kMaxTitleHeight = 200.0;
inline constexpr double kMaxRowHeight = 100.0;

struct TemplateError {
    enum class Kind : std::uint8_t {
        Parse,                  // a built-in text that does not read: id, detail = reader's message
        Invalid,                // id, detail = the first failing check's reason
        UnknownTemplate,        // id
        NoTemplateForPlanType,  // nothing
        OtherPlanType,          // id
        TitleBlockDoesNotFit,   // area_w, area_h
        BuiltinReadOnly,        // id
        SaveFailed,             // detail = the system's error text
    };
    Kind kind = Kind::Invalid;
    std::string id;
    std::string detail;
    double area_w = 0.0;
    double area_h = 0.0;

    // The German display text, which the command layer answers as it is.
    std::string text() const;
    friend bool operator==(const TemplateError&, const TemplateError&) = default;
};

// 6 to 69 bytes, "user-" and then only "a"-"z", "0"-"9" and "-"; compared as given (no trimming,
// no case folding). Every other id is built in and can be neither saved nor deleted.
bool is_user_template_id(std::string_view id) noexcept;

// Nothing when the template is acceptable, else the Invalid error with the first failing check's
// reason. Neither the id nor the plan type is checked here; those are the store's business.
Result<void, TemplateError> validate_template(const Template& t);

// The list entry of a template. Never read, only written.
struct TemplateSummary {
    std::string id;
    doc::PlanType plan_type = doc::PlanType::EscapeRescue;
    std::string name;
    std::string default_title;
    bool has_legend = false;
    std::vector<FieldSpec> fields;
    bool builtin = true;
    friend bool operator==(const TemplateSummary&, const TemplateSummary&) = default;
};

TemplateSummary template_summary(const Template& t);

// The compact JSON of a summary list, as command replies carry it.
Result<std::string, std::string> summaries_json(const std::vector<Template>& list);

// The text with Unicode white space removed at both ends (valid UTF-8 in, a view into it out).
std::string_view trim_unicode_space(std::string_view text) noexcept;

}  // namespace sk::tpl

SK_SCHEMA_RECORD(sk::tpl::TemplateSummary)
