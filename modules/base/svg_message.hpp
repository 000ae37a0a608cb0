#pragma once
// The SVG parser (librsvg over libxml2) reports in English, often as "XML parse error: Error domain 1
// code 77 on line 1 column 67 of data: Premature end of data in tag g line 1". The user reads what is
// wrong in German, with the place in the file; the parser's own words follow in parentheses.

#include <string>
#include <string_view>

namespace sk {

std::string svg_parser_message(std::string_view raw);

}  // namespace sk
