// "Render this range to video": the exporter as a child process with a
// fixed argument list (no shell), its progress read from the bar it prints
// on stderr. Polled once per studio frame; never waits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class VideoJob {
 public:
  ~VideoJob();
  // Starts `program` with `arguments` (argv[1..]); false when a job runs or
  // the program cannot be started.
  bool start(const std::string& program, const std::vector<std::string>& arguments);
  // Reads what the child printed and notes its end.
  void poll();
  bool running() const { return pid_ > 0; }
  // Frames done and in all, from the last progress line (0 before one).
  int64_t done() const { return done_; }
  int64_t total() const { return total_; }
  // The last line the child printed, and its exit code once it ended
  // (-1 while it runs or before a first job).
  const std::string& lastLine() const { return lastLine_; }
  int32_t exitCode() const { return exitCode_; }
  const std::string& output() const { return output_; }
  void stop();

 private:
  int pid_ = -1;
  int pipe_ = -1;
  std::string pending_, lastLine_, output_;
  int64_t done_ = 0, total_ = 0;
  int32_t exitCode_ = -1;
};
