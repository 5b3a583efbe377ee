#pragma once

// Makes one nothrow allocation of this test program fail, so that the
// out-of-memory paths of the SDK can be reached on demand.
namespace failing_allocation {

// The n-th nothrow allocation (scalar or array, counted from 1) after this
// call returns null; the ones before and after it succeed.
void FailNth(int n);
void Disarm();

class Scope {
 public:
  explicit Scope(int n) { FailNth(n); }
  ~Scope() { Disarm(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace failing_allocation
