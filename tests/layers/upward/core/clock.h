// A base header that reaches up into the start-up code.
#pragma once
#include "app/start.h"
