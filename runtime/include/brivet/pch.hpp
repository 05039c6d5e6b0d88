// Precompiled for every module: the runtime and the headers all modules use.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brivet/runtime.hpp"
