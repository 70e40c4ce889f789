// One object of a class per process, reachable from anywhere in it: a second one made while
// the first lives is a broken invariant.
#pragma once

#include "com/qor_exception.h"

template <class T>
class CSingleton {
 public:
  CSingleton() {
    if (s_instance != nullptr) CQorException::ThrowCheckFailed();
    s_instance = this;
  }
  ~CSingleton() { s_instance = nullptr; }
  CSingleton(const CSingleton&) = delete;
  CSingleton& operator=(const CSingleton&) = delete;

  // Null while none exists; the object is whole by the time anyone asks.
  static T* GetInstance() { return static_cast<T*>(s_instance); }

 private:
  static inline CSingleton* s_instance = nullptr;
};
