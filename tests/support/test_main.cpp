// The main of every test program. GoogleTest skips every test of a suite
// whose SetUpTestSuite reported a failure (a program that does not compile
// or link, no context), and a skipped test looks like a passed run to ctest.
// The listener here keeps the failures reported outside any test (in a
// suite's set-up) and fails every test of that suite with them instead, so
// the driver's message is in each failed test's output.
#include <gtest/gtest.h>

#include <string>

namespace {

class SetUpFailures : public ::testing::EmptyTestEventListener {
 public:
  void OnTestSuiteStart(const ::testing::TestSuite&) override { messages_.clear(); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { messages_.clear(); }

  // Called with GoogleTest's lock held: asking it which test runs would
  // deadlock, so the listener keeps track itself.
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed() || inTest_) return;
    messages_ += std::string(result.file_name() ? result.file_name() : "?") + ":" +
                 std::to_string(result.line_number()) + ": " + result.message() + "\n";
  }

  // Runs for skipped tests too; a failure added here belongs to the test.
  void OnTestStart(const ::testing::TestInfo&) override {
    inTest_ = true;
    if (!messages_.empty()) ADD_FAILURE() << "the suite's set-up failed:\n" << messages_;
  }
  void OnTestEnd(const ::testing::TestInfo&) override { inTest_ = false; }

 private:
  std::string messages_;
  bool inTest_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SetUpFailures);
  return RUN_ALL_TESTS();
}
