#pragma once
// A host for tests: offers every method the game calls with the answers of a stub host ("NO",
// "0", an empty level order, offline), records each call in order, and lets a test change an
// answer or take a method away.
#include <string>
#include <vector>

#include "bridge/host.h"

class RecordingHost : public host::Host {
 public:
  struct Call {
    std::string class_path;
    std::string method;
    std::string signature;
    std::vector<host::Value> args;
  };
  struct Lookup {
    std::string class_path;
    std::string method;
    std::string signature;
    bool found = false;
  };

  RecordingHost();

  std::optional<host::Method> find(const std::string& class_path, const std::string& method,
                                   const std::string& signature) override;

  // The answer a known method gives from now on (by method name).
  void answer(const std::string& method, host::Value v);
  // The method is not there any more (lookups fail, nothing is recorded as called).
  void remove(const std::string& method);
  void remove_all();
  // Offers every known method again with the stub answers.
  void restore_all();
  // Offers any method with a fixed answer.
  void define(const std::string& class_path, const std::string& method, const std::string& signature,
              host::Value answer);

  // Calls that reached the host, in order.
  std::vector<Call> calls;
  // Every lookup, including the ones that found nothing.
  std::vector<Lookup> lookups;

  // Method names of the calls so far, in order.
  std::vector<std::string> methods() const;
  // Method names of calls since the given index of `calls`.
  std::vector<std::string> methods_since(std::size_t first) const;
  std::size_t count(const std::string& method) const;
  // The calls to one method, in order.
  std::vector<Call> calls_to(const std::string& method) const;
  void clear() {
    calls.clear();
    lookups.clear();
  }
  // "method(arg, arg)" lines, for readable failure messages.
  std::string describe() const;

 private:
  struct Entry {
    std::string class_path;  // "" = the activity class, read when looked up
    std::string method;
    std::string signature;
    host::Value answer;
    bool present = true;
  };
  std::vector<Entry> entries_;
  Entry* entry(const std::string& method);
};
