/*
 * Turns the compiled-in JSON texts into checked templates in list order, stopping at the first
 * that fails to read or validate, so a caller gets the whole list or an error.
 */
#include "templates/builtin.hpp"

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"

namespace sk::tpl {

Result<std::vector<Template>, TemplateError> builtin_templates() {
    std::vector<Template> out;
    for (const BuiltinText& b : builtin_template_texts()) {
        auto read = doc::read_json_text<Template>(b.json);
        if (!read)
            return Err{TemplateError{TemplateError::Kind::Parse, std::string(b.id),
                                     std::move(read).error().message}};
        SK_TRY(validate_template(*read));
        out.push_back(std::move(read).value());
    }
    return out;
}

}  // namespace sk::tpl
