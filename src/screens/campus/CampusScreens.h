#pragma once
// The campus services as the program plugs them in: the cached list "commonTable", the free
// classroom search, the map scenes and the services hub as the root of tab 4, which opens
// every campus and academic screen by its scene.
namespace campus {

void registerScreens();

}  // namespace campus
