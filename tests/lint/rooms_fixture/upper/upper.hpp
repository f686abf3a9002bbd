#pragma once

#include "../lower/lower_detail.hpp"
#include "lower/lower.hpp"
#include "side/side.hpp"
#include "upper_detail.hpp"
