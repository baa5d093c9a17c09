// PassProfiler: GPU time of every node of one render graph, measured with
// GL timer queries around each node's render. Tools and benchmarks attach
// it to a graph (RenderGraph::profiler); the show never does, so its frame
// path makes no query calls. Results are read back by collect(), which waits
// for the GPU, and are kept as running sums per node.
#pragma once
#include <cstdint>

#include "core/dyn_array.h"

class PassProfiler {
 public:
  explicit PassProfiler(int32_t nodeCount);
  ~PassProfiler();
  PassProfiler(const PassProfiler&) = delete;
  PassProfiler& operator=(const PassProfiler&) = delete;

  // Around one node's render; indices outside the graph are ignored.
  void beginNode(int32_t index);
  void endNode(int32_t index);
  // Adds the nodes timed since the last collect to the sums (waits for the
  // results) and counts one frame.
  void collect();
  void reset();

  int32_t nodeCount() const { return queries.count; }
  int32_t frames() const { return frameCount; }
  // Mean milliseconds per collected frame; 0 before the first collect.
  double milliseconds(int32_t index) const;
  double totalMilliseconds() const;

 private:
  DynArray<uint32_t> queries;
  DynArray<uint8_t> pending;
  DynArray<uint64_t> nanoseconds;
  int32_t frameCount;
};
