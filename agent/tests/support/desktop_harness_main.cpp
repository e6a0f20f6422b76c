// The desktop suites' main. A watchdog ends the run when one test outlives its limit
// (OMBRIX_TEST_SECONDS, 240 by default), naming the test: a real desktop can stall
// where no single request's deadline covers it, and a run must end with a reason.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class Watchdog : public ::testing::EmptyTestEventListener {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit) {
    std::thread([this] { watch(); }).detach();
  }

 private:
  void OnTestStart(const ::testing::TestInfo& test) override {
    const std::lock_guard lock(mutex_);
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    deadline_ = Clock::now() + limit_;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::lock_guard lock(mutex_);
    name_.clear();
  }
  void watch() {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::lock_guard lock(mutex_);
      if (!name_.empty() && Clock::now() > deadline_) {
        std::fprintf(stderr, "watchdog: %s still running after %lld s\n", name_.c_str(),
                     static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        ::_exit(124);
      }
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::string name_;
  Clock::time_point deadline_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* seconds = std::getenv("OMBRIX_TEST_SECONDS");
  const long limit = seconds ? std::strtol(seconds, nullptr, 10) : 0;
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new Watchdog(std::chrono::seconds(limit > 0 ? limit : 240)));
  return RUN_ALL_TESTS();
}
