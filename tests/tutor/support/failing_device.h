#pragma once
// A scripted device whose chosen polls fail, standing in for any failure an activity
// or a recovery can meet.

#include <set>

#include "console/failure.h"
#include "console/scripted_device.h"

namespace tutor::testing {

class FailingDevice : public console::ScriptedDevice {
 public:
  // Poll number n (counting from 1) throws a file failure instead of reading a key.
  FailingDevice& failOnPoll(int n) {
    failing_.insert(n);
    return *this;
  }

  console::Key pollKey() override {
    if (failing_.erase(++count_) > 0) throw console::Failure(console::Failure::Kind::file, "Disk full", "poll " + std::to_string(count_));
    return ScriptedDevice::pollKey();
  }

 private:
  std::set<int> failing_;
  int count_ = 0;
};

}  // namespace tutor::testing
