#include "vehicle/BikeConfig.h"

#include "vehicle/BikeControl.h"
#include "vehicle/RiderConfig.h"

BikeControl* BikeConfig::GenerateIngameVehicleComponents(RiderConfig& /*riderConfig*/) {
    // The playable bike's record only, until the physics and the rider's animation are built here.
    BikeControl* control = gameObject().AddComponent<BikeControl>();
    control->bikeData.Container = bikeContainer;
    control->bikeData.BikeControl = control;
    control->bikeData.Camera3rdPersonTransform = camera3rdPersonTransform;
    control->bikeData.Camera1stPersonTransform = camera1stPersonTransform;
    control->bikeData.Strength = bikeStrength;
    return control;
}
