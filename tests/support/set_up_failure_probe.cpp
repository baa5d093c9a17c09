// A test program whose suites fail in their set-up on purpose, run by
// set_up_failures_fail (check_set_up_failures.cmake), which expects every
// test of those suites reported failed with the set-up's message, and the
// healthy suite passed. One suite reports a made-up message; the GL suite
// compiles a fragment stage with an error and reports the driver's log.
#include <gtest/gtest.h>

#include <string>

#include "devkit/gl_program.h"
#include "devkit/gl_fixture.h"

namespace {

class MessageInSetUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ADD_FAILURE() << "probe: set-up message"; }
};

TEST_F(MessageInSetUp, First) {}
TEST_F(MessageInSetUp, Second) {}

class ProgramInSetUp : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    std::string log;
    compileGlStage(GL_FRAGMENT_SHADER, "#version 430\nvoid main() { probeMissing(); }\n", &log);
    if (!log.empty()) ADD_FAILURE() << "probe: compile failed: " << log;
  }
};

TEST_F(ProgramInSetUp, UsesTheProgram) {}

class HealthySuite : public ::testing::Test {};

TEST_F(HealthySuite, Passes) { SUCCEED(); }

}  // namespace
