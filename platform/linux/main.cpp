// Process entry of the Linux show. No arguments, no configuration: the show
// reads music.ogg and meshes.dat from the working directory.
#include "app/run_demo.h"
#include "seam/window.h"

int main() {
  runDemo();
  platformExit(0);
}
