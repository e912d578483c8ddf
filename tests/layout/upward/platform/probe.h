// A deliberate upward include, for the test of the checker.
#pragma once

#include "console/run_stop.h"
#include "platform/clock.h"
