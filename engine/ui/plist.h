#pragma once
// Reading the top dictionary of an XML property list (the particle definition files). Each
// platform brings its XML reader: tinyxml2 on the desktop (plist.cpp), the browser's own parser
// in the web build (engine/backend/web/web_plist.cpp).
#include <map>
#include <optional>
#include <string>

namespace eng {

// key -> value text of the dictionary (<plist><dict> or a bare <dict>): <true/> and <false/> give
// "1" and "0", <real>, <integer> and <string> their text; arrays, dates and nested dicts are
// skipped. nullopt (and `error` set) when the text is not such a file.
std::optional<std::map<std::string, std::string>> read_plist_values(const std::string& source,
                                                                    std::string* error = nullptr);

// `text` with &, < and > written as entities, for an element's content.
std::string escape_xml_text(const std::string& text);

}  // namespace eng
