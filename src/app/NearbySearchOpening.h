#pragma once
// What an opener hands the nearby search (the storyboard scene "NearbySearch") before it
// pushes it: the kind of place to look for ("美食", "购物", "休闲").
#include <string>

class NearbySearchOpening {
public:
    virtual ~NearbySearchOpening() = default;
    virtual void setSearchTitle(std::string title) = 0;
};
