// The ranges that turn a bike's 0..1 stats into its tuning values (power, nitro power, brakes, lean,
// grip stiffness, speed limits): a stat of 0 gives the minimum, 1 the maximum.
#pragma once

struct MinMaxBikeSettings {
    float minBikePower = 250, maxBikePower = 400;
    float minShiftPower = 220, maxShiftPower = 350;
    float minBrakePower = 12000, maxBrakePower = 20000;
    float minTurn = 2, maxTurn = 4;
    float minStiffness = 1.2f, maxStiffness = 1.5f;
    float minBackwardSpeed = 10, maxBackwardSpeed = 30;
    float minForwardSpeed = 150, maxForwardSpeed = 200;
};
