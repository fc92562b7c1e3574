// Bezier curve maths for lanes and paths. Quadratic forms take p0, p1, p2; cubic forms p0 .. p3.
// GetPoint clamps t to 0..1; the cubic derivative clamps too, the quadratic one does not.
#pragma once

#include "platform/engine/Vector.h"

class Bezier {
public:
    static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
    static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                              float t);
    static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                    engine::Vector3 p3, float t);
    static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                              engine::Vector3 p3, float t);

    // The summed distances between the samples at t = i / accuracy for i = 0 .. accuracy - 1 (the last
    // stretch up to t = 1 is left out). An accuracy of 1 or less logs
    // "GetLength accuracy must be higher than 1!" and gives 0.
    static float GetLength(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, int accuracy);
    static float GetLength(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                           int accuracy);
};
