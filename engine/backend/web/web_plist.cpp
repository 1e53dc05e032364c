// The browser's own XML parser reads particle definitions in the web build (no tinyxml2 there).
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <vector>

#include "engine/ui/plist.h"

namespace {

// "OK" then key and value texts, or "ERR" then the reason; fields separated by U+001F, which
// XML text cannot hold. The formatter would take the script for C++ (and split its ===).
// clang-format off
EM_JS(char*, tb_read_plist, (const char* source), {
  var sep = String.fromCharCode(31);
  var out;
  try {
    var doc = new DOMParser().parseFromString(UTF8ToString(source), "application/xml");
    var root = doc.documentElement;
    // DOMParser doesn't throw on malformed XML; it returns a document holding a parsererror
    // element, so that has to be looked for.
    if (!root || doc.getElementsByTagName("parsererror").length > 0) {
      out = "ERR" + sep + "not valid XML";
    } else {
      var dict = null;
      if (root.nodeName == "plist") {
        for (var c = root.firstElementChild; c; c = c.nextElementSibling)
          if (c.nodeName == "dict") {
            dict = c;
            break;
          }
      } else if (root.nodeName == "dict") {
        dict = root;
      }
      if (!dict) {
        out = "ERR" + sep + "no <plist><dict>";
      } else {
        // Reads only the first child, which must be text or CDATA; an empty element, or one that
        // starts with a comment, gives null.
        var text = function(e) {
          var t = e.firstChild;
          return t && (t.nodeType == 3 || t.nodeType == 4) ? t.nodeValue : null;
        };
        var parts = ["OK"];
        for (var e = dict.firstElementChild; e; e = e.nextElementSibling) {
          if (e.nodeName != "key") {
            // Replacing the array drops the pairs gathered so far, so one misplaced element fails
            // the whole read.
            parts = [ "ERR", "<" + e.nodeName + "> where a <key> belongs" ];
            break;
          }
          var key = text(e);
          var value = e.nextElementSibling;
          // An empty key is refused here as well, while an empty value passes and becomes ""
          // below.
          if (key == null || !value) {
            parts = [ "ERR", "a key without a value" ];
            break;
          }
          // Other kinds, such as a nested dict or an array, are skipped along with their key,
          // without an error.
          var kind = value.nodeName;
          if (kind == "true")
            parts.push(key, "1");
          else if (kind == "false")
            parts.push(key, "0");
          else if (kind == "real" || kind == "integer" || kind == "string")
            parts.push(key, text(value) || "");
          // Stepping onto the value lets the loop's own advance land on the next key.
          e = value;
        }
        out = parts.join(sep);
      }
    }
  } catch (err) {
    out = "ERR" + sep + "not valid XML";
  }
  var n = lengthBytesUTF8(out) + 1;
  var p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});
// clang-format on

}  // namespace

namespace eng {

// An empty dict succeeds with an empty map; nullopt is kept for a reply that does not start with
// OK.
std::optional<std::map<std::string, std::string>> read_plist_values(const std::string& source,
                                                                    std::string* error) {
  char* raw = tb_read_plist(source.c_str());
  std::string reply(raw ? raw : "ERR");
  // The script allocated the reply with _malloc, so it is released here, after the copy into a
  // string.
  std::free(raw);
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sep = reply.find('\x1f', start);
    // Empty fields are kept so that keys and values stay paired: OK, a, "", b, 1 still reads as
    // a="" and b="1".
    fields.push_back(reply.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  if (fields.empty() || fields[0] != "OK") {
    if (error) *error = fields.size() > 1 ? fields[1] : "not valid XML";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  // Pairs start after the OK field; when a key repeats, the last value wins.
  for (std::size_t i = 1; i + 1 < fields.size(); i += 2) values[fields[i]] = fields[i + 1];
  return values;
}

// Works on each source character once, so an inserted & is not escaped again: a<b&c becomes
// a&lt;b&amp;c. Quotes stay as they are, which suits element text but not attribute values.
std::string escape_xml_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

}  // namespace eng
