// Where each game key stands in a state-trace line (engine::TraceKeys writes keys in this order). A
// module that adds a key takes its number from here, so the layout of a line stays fixed.
#pragma once

namespace app::TraceOrder {

inline constexpr int Screen = 100;
inline constexpr int Popup = 110;
inline constexpr int Map = 120;
inline constexpr int Credits = 130;
inline constexpr int Fuel = 140;
inline constexpr int Garage = 150;
inline constexpr int Ads = 160;
inline constexpr int Bike = 200;
inline constexpr int Camera = 300;
inline constexpr int Traffic = 400;
inline constexpr int Collected = 500;
inline constexpr int Banners = 600;
inline constexpr int Promotion = 610;

}  // namespace app::TraceOrder
