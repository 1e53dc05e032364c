#pragma once
// Weak handle to an engine object: reads null once the object is gone. Globals that outlive
// their scene (a scene's HUD and hint hand) hold these, so they can never dangle.
#include <memory>

namespace eng {

// Each trackable object owns a Lifetime; handles keep a weak reference to it.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
  Lifetime& operator=(const Lifetime&) { return *this; }
  std::weak_ptr<char> token() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* p) { reset(p); }
  template <class U>
  Weak(const Weak<U>& o) : ptr_(o.ptr_), token_(o.token_) {}

  void reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? p->lifetime().token() : std::weak_ptr<char>();
  }
  Weak& operator=(T* p) {
    reset(p);
    return *this;
  }
  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool expired() const { return token_.expired(); }

 private:
  template <class U>
  friend class Weak;
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace eng
