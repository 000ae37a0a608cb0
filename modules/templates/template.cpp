/*
 * Holds the rules for templates: which ids are the user's, which contents are acceptable and how
 * each error reads in German. It also turns templates into the summaries sent as JSON and trims
 * Unicode white space. Validation uses the same trimming to decide whether a name, key or label is
 * blank. The functions share no state and change none of their arguments.
 */
#include "templates/template.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"

namespace sk::tpl {

namespace {

// Rounds to whole millimetres, so 79.6 reads "80". The largest double has 309 digits before the
// point, which fits the buffer with sign and terminator.
std::string area_number(double mm) {
    char buf[400];  // room for every double written without decimals
    std::snprintf(buf, sizeof buf, "%.0f", mm);
    return buf;
}

// Text made only of white space, no-break spaces included, counts as missing.
bool blank(std::string_view s) { return trim_unicode_space(s).empty(); }
bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

TemplateError invalid(const Template& t, std::string reason) {
    return TemplateError{TemplateError::Kind::Invalid, t.id, std::move(reason)};
}

}  // namespace

std::string TemplateError::text() const {
    switch (kind) {
        case Kind::Parse:
        case Kind::Invalid:
            return "Vorlage '" + id + "' ist ungültig: " + detail;
        case Kind::UnknownTemplate:
            return "Unbekannte Vorlage '" + id + "'";
        case Kind::NoTemplateForPlanType:
            return "Für den Plantyp gibt es keine Vorlage";
        case Kind::OtherPlanType:
            return "Vorlage '" + id + "' passt zu einem anderen Plantyp";
        case Kind::TitleBlockDoesNotFit:
            return "Das Schriftfeld passt nicht auf das Blatt (Zeichenbereich " + area_number(area_w) +
                   " × " + area_number(area_h) + " mm)";
        case Kind::BuiltinReadOnly:
            return "Mitgelieferte Vorlage '" + id + "' kann nicht geändert werden";
        case Kind::SaveFailed:
            return "Vorlage konnte nicht gespeichert werden: " + detail;
    }
    // Reached only with a kind outside the enumerators, as each of them returns above.
    return detail;
}

bool is_user_template_id(std::string_view id) noexcept {
    // The prefix has 5 bytes, so 6 to 69 bytes leave 1 to 64 for the rest; "user-" alone is
    // refused.
    if (id.size() < 6 || id.size() > 69 || !id.starts_with(kUserIdPrefix)) return false;
    return std::all_of(id.begin() + kUserIdPrefix.size(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// The order of the checks is visible to the user: a template with several faults reports only the
// first, so a template without fields and with a zero width is told about the fields.
Result<void, TemplateError> validate_template(const Template& t) {
    const TitleBlockLayout& b = t.title_block;
    if (blank(t.name)) return Err{invalid(t, "Name fehlt")};
    if (b.columns < kMinColumns || b.columns > kMaxColumns) return Err{invalid(t, "1 bis 6 Spalten")};
    if (b.fields.size() > kMaxFields) return Err{invalid(t, "höchstens 40 Felder")};
    for (const FieldSpec& f : b.fields) {
        if (blank(f.key) || blank(f.label) || f.key == kTitleKey)
            return Err{invalid(t, "Feld ohne Schlüssel oder Beschriftung (\"title\" ist reserviert)")};
    }
    // These upper limits also catch positive infinity, which is why the later check of the same
    // three lengths needs no test for finiteness. A NaN slips through here and is caught there.
    if (b.width > kMaxWidth || b.title_height > kMaxTitleHeight || b.row_height > kMaxRowHeight)
        return Err{invalid(t, "Maße zu groß")};
    if (t.legend && !(positive_finite(t.legend->width) && positive_finite(t.legend->height)))
        return Err{invalid(t, "Legendenmaße müssen positiv sein")};
    if (b.fields.empty()) return Err{invalid(t, "mindestens ein Feld nötig")};
    // Written as "not above 0" so that a NaN fails as well: comparisons with NaN are false.
    if (!(b.width > 0.0) || !(b.title_height > 0.0) || !(b.row_height > 0.0) ||
        !positive_finite(b.logo_width) || !positive_finite(b.font_size) ||
        !positive_finite(b.title_font_size))
        return Err{invalid(t, "Maße müssen positiv sein")};
    // Equal widths are refused too, since nothing would remain beside the logo for the fields.
    if (b.logo_width >= b.width) return Err{invalid(t, "Logo ist breiter als das Schriftfeld")};
    // The keys are views into the template, sorted so that equal ones become neighbours. They are
    // compared byte for byte, so "a" and "a " count as different.
    std::vector<std::string_view> keys;
    keys.reserve(b.fields.size());
    for (const FieldSpec& f : b.fields) keys.push_back(f.key);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        return Err{invalid(t, "Feldschlüssel doppelt")};
    return {};
}

// Whether a template is built in is derived from its id alone, not from where it was loaded.
TemplateSummary template_summary(const Template& t) {
    return TemplateSummary{t.id,
                           t.plan_type,
                           t.name,
                           t.default_title,
                           t.legend.has_value(),
                           t.title_block.fields,
                           !is_user_template_id(t.id)};
}

Result<std::string, std::string> summaries_json(const std::vector<Template>& list) {
    std::vector<TemplateSummary> out;
    out.reserve(list.size());
    for (const Template& t : list) out.push_back(template_summary(t));
    auto json = doc::reply_json(out);
    if (!json) return Err{doc::write_error_text(json.error())};
    return std::move(json).value();
}

// Moves in from both ends by whole code points and stops at the first one that is not white space
// or is malformed. For two spaces, "Haus", a two-byte no-break space and a space, 9 bytes in all,
// begin becomes 2 and end goes from 9 to 8 to 6, giving the 4 bytes of "Haus". The result is valid
// only as long as the text it views.
std::string_view trim_unicode_space(std::string_view text) noexcept {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    // Text of white space alone has begin at the full length already, so this loop does not run
    // and the result is empty.
    while (end > begin) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(s, begin, prev, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = prev;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace sk::tpl

namespace sk::doc::schema {

namespace {
// Pairs the members with their JSON keys, which are in camel case: plan_type becomes "planType".
constexpr Field kTemplateSummary[] = {
    field<&tpl::TemplateSummary::id>("id"),
    field<&tpl::TemplateSummary::plan_type>("planType"),
    field<&tpl::TemplateSummary::name>("name"),
    field<&tpl::TemplateSummary::default_title>("defaultTitle"),
    field<&tpl::TemplateSummary::has_legend>("hasLegend"),
    field<&tpl::TemplateSummary::fields>("fields"),
    field<&tpl::TemplateSummary::builtin>("builtin"),
};
}  // namespace

template <>
const RecordTable Schema<tpl::TemplateSummary>::table{"TemplateSummary", false, kTemplateSummary};

}  // namespace sk::doc::schema
