#pragma once
// The campus services as the program plugs them in: the cached list "commonTable", the free
// classroom search, the map scenes (the nearby search takes the category "美食", "购物" or
// "休闲" as its opener hands it) and the services hub as the root of tab 4, which opens every
// campus and academic screen by its scene.
namespace campus {

void registerScreens();

}  // namespace campus
