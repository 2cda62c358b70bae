#pragma once
// The map screens as scenes of the main storyboard, titled as the services hub titles
// them, so the program and its walk can open them by name (scenes::kMyPosition 我在哪,
// kMySchool 去学校, kMyBus 公交路线, and kNearbySearch, which takes the category
// "美食", "购物" or "休闲" as its opener would hand it).
namespace mapscreens {

void registerScenes();

}  // namespace mapscreens
