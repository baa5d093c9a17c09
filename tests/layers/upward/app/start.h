// Start-up: may include the base.
#pragma once
#include "core/clock.h"
