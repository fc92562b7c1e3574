// Rides on a flat street: the bike as a player feels it.
#include <cstdio>

#include "BikeRig.h"

namespace bike_test {
namespace {

class BikeRideTest : public BikeRig {};

TEST_F(BikeRideTest, Explore) {
    Street();
    SpawnBike();
    Run(1);
    std::printf("rest: y=%.3f up=%.3f grounded=%d axleF=%.3f axleB=%.3f\n", bike->transform().position().y,
                Uprightness(), bike->Grounded, bike->wheels()[0].PosY, bike->wheels()[1].PosY);
    Drive(1);
    for (int i = 0; i < 20; ++i) {
        Run(1);
        std::printf("t=%2d speed=%6.1f gear=%d rpm=%6.0f up=%.3f y=%.3f z=%.1f slip=%.2f torque=%.0f\n",
                    i + 1, Speed(), bike->CurrentGear, bike->MotorRPM, Uprightness(),
                    bike->transform().position().y, bike->transform().position().z, bike->slip(),
                    bike->wheels()[1].Collider->motorTorque);
    }
    Drive(1, 1);
    for (int i = 0; i < 5; ++i) {
        Run(0.5f);
        std::printf("turn t=%.1f speed=%6.1f lean=%.1f yaw=%.1f up=%.3f\n", i * 0.5f, Speed(),
                    bike->transform().eulerAngles().z, bike->transform().eulerAngles().y, Uprightness());
    }
}

}  // namespace
}  // namespace bike_test
