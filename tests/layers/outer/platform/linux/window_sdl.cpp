// Two platform implementations are peers.
#include "platform/win32/window_win32.h"
