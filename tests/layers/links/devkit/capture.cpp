#include "app/start.h"
