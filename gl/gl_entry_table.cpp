// Fetching the GL entry-point table, all or nothing.
#include "gl/gl_entry_table.h"

#include "core/fatal.h"

// The entry list expands to a name table in slot order, so name i fills pointer i, the same slot
// its call macro reads; the first missing name stops the fetch.
#define GL_ENTRY_NAME(index, type, name) #name,
const char* const glEntryNames[GL_ENTRY_COUNT] = {GL_ENTRY_POINTS(GL_ENTRY_NAME)};
#undef GL_ENTRY_NAME

void* glEntryPoints[GL_ENTRY_COUNT];

void fetchGlEntryPoints(GlProcLookup lookup) {
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) {
    glEntryPoints[i] = lookup(glEntryNames[i]);
    if (!glEntryPoints[i]) fatalError2("missing GL entry point", glEntryNames[i]);
  }
}
