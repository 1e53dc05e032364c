/*
 * Flattens one XML dictionary into a string map with tinyxml2, and escapes text for use inside
 * such XML. Reading goes from the document to its dictionary and then over the children in pairs;
 * the first structural error ends it without a partial map.
 */
#include "engine/ui/plist.h"

#include <tinyxml2.h>

namespace eng {

std::optional<std::map<std::string, std::string>> read_plist_values(const std::string& source,
                                                                    std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::map<std::string, std::string>> {
    if (error) *error = why;
    return std::nullopt;
  };
  tinyxml2::XMLDocument doc;
  if (doc.Parse(source.data(), source.size()) != tinyxml2::XML_SUCCESS) {
    return fail(std::string("not valid XML (") + doc.ErrorName() + ")");
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  const tinyxml2::XMLElement* dict = nullptr;
  if (root && std::string(root->Name()) == "plist")
    dict = root->FirstChildElement("dict");
  else if (root && std::string(root->Name()) == "dict")
    dict = root;
  if (!dict) return fail("no <plist><dict>");

  std::map<std::string, std::string> values;
  // Each pass uses two siblings: the body moves e onto the value, and the loop step then moves it
  // to the next key. A repeated key keeps its last value.
  for (const tinyxml2::XMLElement* e = dict->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (std::string(e->Name()) != "key")
      return fail(std::string("<") + e->Name() + "> where a <key> belongs");
    const char* key = e->GetText();
    const tinyxml2::XMLElement* value = e->NextSiblingElement();
    // GetText is null for an empty key element, which must be refused before it is used to build a
    // std::string.
    if (!key || !value) return fail("a key without a value");
    const std::string kind = value->Name();
    if (kind == "true")
      values[key] = "1";
    else if (kind == "false")
      values[key] = "0";
    else if (kind == "real" || kind == "integer" || kind == "string")
      values[key] = value->GetText() ? value->GetText() : "";
    // Arrays, dates and nested dicts are not part of a particle definition; skip them.
    e = value;
  }
  return values;
}

std::string escape_xml_text(const std::string& text) {
  // A null file makes the printer write to memory, and compact mode adds no line breaks or
  // indentation.
  tinyxml2::XMLPrinter escaped(nullptr, true);
  escaped.PushText(text.c_str());
  return escaped.CStr();
}

}  // namespace eng
