#pragma once

#include <cstdint>

#include "lower/lower_detail.hpp"
#include "upper/upper.hpp"
