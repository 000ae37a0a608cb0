/*
 * Checks a new-plan draft against the limits in the header and builds the default draft. The
 * checks do not stop at the first failure: each adds its own issue, so the user sees them
 * together.
 */
#include "model/document/draft_rules.hpp"

#include <cmath>
#include <string_view>

#include "model/json/number_text.hpp"

namespace sk::doc {

namespace {

bool margin_ok(double m) { return std::isfinite(m) && m >= 0.0 && m <= kMaxMarginMm; }

// What remains between two margins; below zero or not a number counts as nothing.
double usable(double side, double a, double b) {
    // With a side of 210 and margins of 90 and 80, 40 remains, which is below the 50 mm minimum.
    double rest = side - a - b;
    return (std::isnan(rest) || rest < 0.0) ? 0.0 : rest;
}

// Code points of UTF-8 text: every byte but the continuation bytes starts one. The interface counts
// UTF-16 units, never fewer, so a text it takes is never refused here.
std::size_t code_points(std::string_view text) {
    std::size_t n = 0;
    // The letter "ä" is the bytes C3 A4: C3 counts, A4 masks to 0x80 and does not, so the result
    // is 1.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

// One bad value can give several issues: a left margin that is not a number breaks its own rule
// and the drawing-area rule, because usable then returns 0.
std::optional<std::vector<DraftIssue>> NewPlanDraft::validate() const {
    std::vector<DraftIssue> issues;

    double ratio = scale.ratio;
    if (!(std::isfinite(ratio) && ratio >= kMinScaleRatio && ratio <= kMaxScaleRatio)) {
        issues.push_back({"scale.ratio", "Maßstab muss zwischen 1:1 und 1:10000 liegen (war 1:" +
                                             json::f64_plain_text(ratio) + ")"});
    }

    const Margins& m = sheet.margins;
    const std::pair<std::string_view, double> sides[] = {
        {"top", m.top}, {"right", m.right}, {"bottom", m.bottom}, {"left", m.left}};
    for (auto [key, value] : sides) {
        if (!margin_ok(value))
            issues.push_back({"sheet.margins." + std::string(key), "Rand muss zwischen 0 und 50 mm liegen"});
    }

    SheetSize size = sheet_size_mm(sheet.format, sheet.orientation);
    bool area_ok = usable(size.width, m.left, m.right) >= kMinDrawingAreaMm &&
                   usable(size.height, m.top, m.bottom) >= kMinDrawingAreaMm;
    if (!area_ok) {
        issues.push_back(
            {"sheet.margins", "Ränder sind zu groß – der Zeichenbereich wäre kleiner als 50 × 50 mm"});
    }

    if (title_block.legend_languages.empty())
        issues.push_back({"titleBlock.legendLanguages", "Mindestens eine Sprache für die Legende wählen"});

    // The pointer is null when the logo is not a data URI, so a placeholder skips both checks.
    if (const logo::DataUri* uri = title_block.logo.data_uri()) {
        const std::string& text = uri->data_uri;
        // The prefix has 11 characters. substr shortens itself on a shorter text, so an empty URI
        // is reported instead of throwing.
        if (std::string_view(text).substr(0, 11) != "data:image/")
            issues.push_back({"titleBlock.logo", "Logo muss ein Bild sein"});
        // The limit applies to the text, not the image: base64 spends 4 characters on 3 bytes, so
        // 4 MiB of text carries about 3 MiB.
        if (text.size() > kMaxLogoDataUriBytes)
            issues.push_back({"titleBlock.logo", "Logo ist größer als 3 MB"});
    }

    // The map is sorted, so these issues come in ascending key order.
    for (const auto& [key, text] : title_block.fields) {
        if (code_points(text) > kMaxTitleValueChars)
            issues.push_back({"titleBlock.fields." + key, "Höchstens 200 Zeichen"});
    }

    // Callers can take a present list as non-empty.
    if (issues.empty()) return std::nullopt;
    return issues;
}

NewPlanDraft default_new_plan_draft() {
    NewPlanDraft d;
    d.plan_type = PlanType::EscapeRescue;
    d.sheet.format = PaperFormat::A3;
    d.sheet.orientation = Orientation::Landscape;
    d.sheet.margins = Margins{10.0, 10.0, 10.0, 10.0};
    d.scale.ratio = 100.0;
    d.units.length = LengthUnit::M;
    d.units.angle = AngleUnit::Deg;
    d.title_block.template_id = std::nullopt;
    d.title_block.logo = logo::Placeholder{};
    // validate refuses an empty list, so the default needs one entry.
    d.title_block.legend_languages = {"de"};
    return d;
}

}  // namespace sk::doc
