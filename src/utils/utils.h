#pragma once
// Small helpers of the app; the random source lives in random.h.
#include "utils/random.h"
