// What stops a traffic vehicle from moving on along its lane. The runtime's blockage checks return it
// and each vehicle's lane record keeps the last answer; the runtime refers to it as
// TrafficLaneManagerRuntime::BlockageType.
#pragma once

enum class BlockageType { Player = 0, Ai = 1, PlayerBehind = 2, None = 3 };
