// A timestamp query marks the end of the queued work; its availability is
// polled (never waited for), so the main thread stays free for messages.
#include "render/load_slices.h"

#include "core/load_progress.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"

namespace {
constexpr uint32_t kPollMs = 2;
}

void endLoadSlice() {
  if (!loadPolling()) return;
  static GLuint query = 0;
  if (query == 0) glGenQueries(1, &query);
  glQueryCounter(query, GL_TIMESTAMP);
  glFlush();
  for (;;) {
    pollLoading();
    GLint available = 0;
    glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available) break;
    platformSleep(kPollMs);
  }
  pollLoading();
}
