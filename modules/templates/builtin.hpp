#pragma once
// The six templates that come with the program, kept as JSON texts in the record form of a user's
// template (the files in builtin/, compiled in) and read and checked like one whenever the
// templates are loaded.

#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "templates/template.hpp"

namespace sk::tpl {

struct BuiltinText {
    std::string_view id;    // the id the text is known by when it fails to read
    std::string_view json;  // the file's bytes
};

// In list order, which also decides the template a plan type gets when a draft names none.
std::span<const BuiltinText> builtin_template_texts() noexcept;

// Each text read as a Template and validated; the first failure is Parse or Invalid.
Result<std::vector<Template>, TemplateError> builtin_templates();

}  // namespace sk::tpl
