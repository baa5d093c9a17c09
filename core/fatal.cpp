// Ending the process on a failure the show cannot run past.
#include "core/fatal.h"

#include "core/heap.h"
#include "seam/window.h"

void fatalError(const char* message) {
  platformShowError(message);
  platformExit(1);
}

void fatalError2(const char* message, const char* detail) {
  static char line[512];
  size_t used = 0;
  auto append = [&](const char* text) {
    for (size_t i = 0; text[i] && used + 1 < sizeof line; ++i) line[used++] = text[i];
  };
  append(message);
  append(": ");
  append(detail);
  line[used] = 0;
  fatalError(line);
}
