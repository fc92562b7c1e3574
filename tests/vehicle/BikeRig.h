// The bike world as a test fixture.
#pragma once

#include <gtest/gtest.h>

#include "BikeWorld.h"

namespace bike_test {

class BikeRig : public ::testing::Test, public BikeWorld {};

}  // namespace bike_test
