// An environment variable of the test process set for a while, for the code that still reads
// the process environment itself (the name lookup of Linux and c-ares within it).
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

/// Sets the variable for the life of the object, and unsets it after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() { ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

}  // namespace testsupport
