/*
 * Stands in for the phone's host with a table of entries, one for each method on offer. find()
 * looks for a present entry matching class, name and signature, logs the lookup either way, and
 * returns a callable that records its arguments and gives a fixed answer. Tests alter the table
 * through answer(), remove() and define(), then read back calls and lookups.
 */
#include "bridge/recording_host.h"

#include <algorithm>

#include "app/globals.h"

namespace {

// The named methods come first, as their answers differ from what the signature alone would give.
// Otherwise the return type decides: "()Z" answers false, and a type not listed, such as "()V",
// answers with no value.
host::Value stub_answer(const std::string& method, const std::string& signature) {
  if (method == "isIconLoaded") return std::string("NO");
  if (method == "bannerHeight") return std::string("0");
  if (signature.ends_with(")Ljava/lang/String;")) return std::string();
  if (signature.ends_with(")Z")) return false;
  return std::monostate{};
}

}  // namespace

RecordingHost::RecordingHost() { restore_all(); }

void RecordingHost::restore_all() {
  // Entries added by define() go too, along with changed answers; the recorded calls and lookups
  // stay.
  entries_.clear();
  for (const host::MethodSpec& m : host::known_methods()) {
    Entry e;
    e.class_path = m.cls == host::HostClass::Activity ? "" : host::class_path(m.cls);
    e.method = m.name;
    e.signature = m.signature;
    e.answer = stub_answer(m.name, m.signature);
    entries_.push_back(std::move(e));
  }
}

// Gives the first entry of that name, whatever its class or signature. The pointer lasts only
// until entries_ is next changed.
RecordingHost::Entry* RecordingHost::entry(const std::string& method) {
  for (Entry& e : entries_)
    if (e.method == method) return &e;
  return nullptr;
}

void RecordingHost::answer(const std::string& method, host::Value v) {
  if (Entry* e = entry(method)) {
    e->answer = std::move(v);
    // Setting an answer also brings back a method that was removed. An unknown name changes
    // nothing.
    e->present = true;
  }
}

void RecordingHost::remove(const std::string& method) {
  if (Entry* e = entry(method)) e->present = false;
}

void RecordingHost::remove_all() {
  for (Entry& e : entries_) e.present = false;
}

void RecordingHost::define(const std::string& class_path, const std::string& method,
                           const std::string& signature, host::Value v) {
  Entry e;
  e.class_path = class_path;
  e.method = method;
  e.signature = signature;
  e.answer = std::move(v);
  // Goes in front, so it wins over a known method with the same class, name and signature.
  entries_.insert(entries_.begin(), std::move(e));
}

std::optional<host::Method> RecordingHost::find(const std::string& class_path, const std::string& method,
                                                const std::string& signature) {
  Lookup look{class_path, method, signature, false};
  for (const Entry& e : entries_) {
    const std::string& path = e.class_path.empty() ? AppActivityClassName : e.class_path;
    if (!e.present || e.method != method || e.signature != signature || path != class_path) continue;
    look.found = true;
    lookups.push_back(look);
    // Copied into the callable, so a method found earlier keeps its old answer after a later
    // answer() call. The callable also holds this, so the host must outlive it.
    host::Value answer = e.answer;
    return host::Method([this, class_path, method, signature, answer](const std::vector<host::Value>& args) {
      calls.push_back(Call{class_path, method, signature, args});
      return answer;
    });
  }
  lookups.push_back(look);
  return std::nullopt;
}

std::vector<std::string> RecordingHost::methods() const { return methods_since(0); }

// Take calls.size() before an action and pass it here afterwards to see just what that action
// called. An index past the end gives an empty list.
std::vector<std::string> RecordingHost::methods_since(std::size_t first) const {
  std::vector<std::string> out;
  for (std::size_t i = first; i < calls.size(); ++i) out.push_back(calls[i].method);
  return out;
}

std::size_t RecordingHost::count(const std::string& method) const {
  return static_cast<std::size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.method == method; }));
}

std::vector<RecordingHost::Call> RecordingHost::calls_to(const std::string& method) const {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.method == method) out.push_back(c);
  return out;
}

std::string RecordingHost::describe() const {
  std::string out;
  for (const Call& c : calls) {
    out += c.method + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      if (i) out += ", ";
      out += host::to_string(c.args[i]);
    }
    out += ")\n";
  }
  return out;
}
