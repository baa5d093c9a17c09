// Process entry of the Windows show: no command line, no configuration.
#include <windows.h>

#include "app/run_demo.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  runDemo();
  ExitProcess(0);
}
