// The development kit may not use a tool.
#include "tools/file_output.h"
