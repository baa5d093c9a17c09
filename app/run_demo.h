// The show from start to end: display and context, loading, playing.
#pragma once

void runDemo();
