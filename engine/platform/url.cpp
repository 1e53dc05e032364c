/*
 * Decides whether a text is an http or https address with a plain host and an optional numeric
 * port, and passes only such addresses to an installed callback. UrlOpener::open() runs the check
 * first, logs a printable copy of what it refuses, and records what it accepts.
 */
#include "engine/platform/url.h"

#include <cctype>
#include <string_view>

#include "engine/platform/log.h"

namespace eng {
namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only `s` is lowered, so `prefix` must be given in lower case.
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

bool host_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

// A printable copy for the log line, so a hostile address cannot forge log lines.
std::string printable(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, 200)) {
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  return out;
}

}  // namespace

bool is_web_address(const std::string& url) {
  std::string_view s = url;
  std::size_t scheme_len;
  if (starts_with_nocase(s, "https://")) {
    scheme_len = 8;
  } else if (starts_with_nocase(s, "http://")) {
    scheme_len = 7;
  } else {
    return false;
  }
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;  // spaces and control characters
  }
  std::string_view rest = s.substr(scheme_len);
  std::size_t end = rest.find_first_of("/?#");
  // With no '/', '?' or '#', `end` is npos and the whole rest is the authority.
  std::string_view authority = rest.substr(0, end);
  // Host, then an optional :port. Bracketed IPv6 hosts are allowed too.
  std::string_view host = authority;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    // Refuses a bracket that is not closed and the empty "[]".
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : authority.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else {
    // "example.org:8080" splits into host "example.org" and port "8080". A user name before the
    // host is refused, since '@' is allowed neither in the host nor in the port.
    std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host) {
      if (!host_char(c)) return false;
    }
  }
  if (port.size() > 5) return false;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool UrlOpener::open(const std::string& url) {
  if (!is_web_address(url)) {
    log("url", "refused to open \"%s\": only http and https addresses are opened", printable(url).c_str());
    return false;
  }
  // Recorded before the callback runs, so the address stays listed even if open_impl fails.
  // Without a callback, open() still reports success.
  opened.push_back(url);
  if (open_impl) return open_impl(url);
  return true;
}

}  // namespace eng
