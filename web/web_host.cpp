/*
 * Answers the game's host calls by forwarding them to JavaScript. PageHost::find matches a request
 * against the known methods and returns a closure; running it sends the arguments as JSON text and
 * turns the text answer back into the type the signature ends with.
 */
#include "web/web_host.h"

#include <cstdlib>
#include <string>

#include "bridge/parental_gate.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"

// In web/tobrella_library.js.
extern "C" {
int tb_host_has(const char* method);
// Arguments as a JSON array; the answer as text ("" when the method gave nothing).
char* tb_host_call(const char* method, const char* args_json);
}

namespace web {
namespace {

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string json_args(const std::vector<host::Value>& args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ",";
    const host::Value& v = args[i];
    if (const int* n = std::get_if<int>(&v)) {
      out += std::to_string(*n);
    } else if (const bool* b = std::get_if<bool>(&v)) {
      out += *b ? "true" : "false";
    } else if (const std::string* s = std::get_if<std::string>(&v)) {
      out += json_text(*s);
    } else {
      out += "null";
    }
  }
  return out + "]";
}

int int_arg(const std::vector<host::Value>& args, std::size_t i) {
  if (i < args.size())
    if (const auto* v = std::get_if<int>(&args[i])) return *v;
  return 0;
}

std::string text_arg(const std::vector<host::Value>& args, std::size_t i) {
  if (i < args.size())
    if (const auto* v = std::get_if<std::string>(&args[i])) return *v;
  return "";
}

}  // namespace

std::optional<host::Method> PageHost::find(const std::string& class_path, const std::string& method,
                                           const std::string& signature) {
  for (const host::MethodSpec& m : host::known_methods()) {
    if (method != m.name || signature != m.signature || class_path != host::class_path(m.cls)) continue;
    // The page is asked at lookup, so the caller learns that a method is absent before calling it.
    if (!tb_host_has(m.name)) return std::nullopt;
    // The signature's last character picks the conversion: "(I)Z" gives Z, a closing semicolon is
    // taken as a string, and an empty signature counts as V.
    const char ret = signature.empty() ? 'V' : signature.back() == ';' ? 'S' : signature.back();
    // The name is captured by copy because the closure can outlive find's reference parameters.
    return host::Method([method, ret](const std::vector<host::Value>& args) -> host::Value {
      // The same log lines as the desktop's host, so a session writes the same events anywhere.
      if (method == "Screen_View_Name") eng::log("host", "screen: %s", text_arg(args, 0).c_str());
      if (method == "vibrate") eng::log("host", "vibrate %d ms", int_arg(args, 0));
      char* raw = tb_host_call(method.c_str(), json_args(args).c_str());
      std::string answer = raw ? raw : "";
      // The answer buffer is released here, after its text has been copied; freeing null does
      // nothing.
      std::free(raw);
      // The more-games page opens in a new tab, behind the parental gate, like the desktop's.
      if (method == "moreApps" && eng::Engine::exists()) Open_More_Games_Page(eng::Engine::get());
      if (ret == 'S') return answer;
      if (ret == 'Z') return answer == "true";
      // Text without a leading number, an empty answer included, becomes 0.
      if (ret == 'I') return std::atoi(answer.c_str());
      return {};
    });
  }
  return std::nullopt;
}

}  // namespace web
