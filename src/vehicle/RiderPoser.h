// Still poses for a rider model until its animator moves it: standing by the bike in the garage
// ("Idle_NoBike"), and seated on a bike with hands on the grips and feet on the pegs, reached with
// two-bone inverse kinematics to the bike's IK points.
#pragma once

class BikeConfig;
class RiderConfig;

class RiderPoser {
public:
    static void StandIdle(RiderConfig& rider);
    // The rider must already hang under the bike's rider spawn point.
    static void SitOn(RiderConfig& rider, const BikeConfig& bike);
};
