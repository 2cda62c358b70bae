#pragma once
// The map screens as scenes of the main storyboard, titled as the services hub titles
// them, so the program and its walk can open them by name: "MyPosition" (我在哪),
// "MySchool" (去学校), "MyBus" (公交路线) and "NearbySearch", which takes the category
// ("美食", "购物", "休闲") as its opener would hand it.
namespace mapscreens {

inline constexpr const char* kMyPositionScene = "MyPosition";
inline constexpr const char* kMySchoolScene = "MySchool";
inline constexpr const char* kMyBusScene = "MyBus";
inline constexpr const char* kNearbySearchScene = "NearbySearch";

void registerScenes();

}  // namespace mapscreens
