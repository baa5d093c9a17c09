// Per-node GPU timing with GL_TIME_ELAPSED queries.
#include "render/pass_profiler.h"

#include "gl/gl_entry_table.h"

// Gives each node one timer query. beginNode and endNode bracket its render, collect moves
// finished times into the sums, and the means are derived from those sums and the frame count.
PassProfiler::PassProfiler(int32_t nodeCount)
    : queries(nodeCount), pending(nodeCount), nanoseconds(nodeCount), frameCount(0) {
  if (nodeCount > 0) glGenQueries(nodeCount, queries.items);
}

PassProfiler::~PassProfiler() {
  if (queries.count > 0) glDeleteQueries(queries.count, queries.items);
}

void PassProfiler::beginNode(int32_t index) {
  if (index < 0 || index >= queries.count) return;
  // GL allows one active query of this kind, so timed nodes cannot nest.
  glBeginQuery(GL_TIME_ELAPSED, queries.items[index]);
}

void PassProfiler::endNode(int32_t index) {
  if (index < 0 || index >= queries.count) return;
  glEndQuery(GL_TIME_ELAPSED);
  pending.items[index] = 1;
}

void PassProfiler::collect() {
  for (int32_t i = 0; i < queries.count; ++i) {
    // Nodes that did not run are skipped; their queries have no new result to wait for.
    if (!pending.items[i]) continue;
    GLuint64 elapsed = 0;
    glGetQueryObjectui64v(queries.items[i], GL_QUERY_RESULT, &elapsed);
    nanoseconds.items[i] += elapsed;
    pending.items[i] = 0;
  }
  ++frameCount;
}

void PassProfiler::reset() {
  for (int32_t i = 0; i < queries.count; ++i) nanoseconds.items[i] = 0;
  frameCount = 0;
}

double PassProfiler::milliseconds(int32_t index) const {
  if (frameCount == 0) return 0.0;
  // Nanoseconds to milliseconds, then per frame: 12,000,000 over 4 frames is 3. Frames in which
  // the node did not run count too.
  return static_cast<double>(nanoseconds.items[index]) / 1.0e6 / frameCount;
}

double PassProfiler::totalMilliseconds() const {
  double total = 0.0;
  for (int32_t i = 0; i < queries.count; ++i) total += milliseconds(i);
  return total;
}
