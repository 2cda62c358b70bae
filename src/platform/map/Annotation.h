#pragma once
// What the map marks: an annotation (a place with a title and a subtitle) and the plain
// point annotation that screens make or extend.
#include <memory>
#include <string>

#include "platform/map/Geo.h"
#include "platform/ui/Display.h"
#include "platform/ui/Object.h"

namespace mapkit {

class Annotation : public virtual ui::Object {
public:
    virtual Coordinate coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

using AnnotationPtr = std::shared_ptr<Annotation>;

class PointAnnotation : public Annotation {
public:
    Coordinate coordinate() const override { return coordinate_; }
    void setCoordinate(Coordinate c) { ui::display::change(coordinate_, c); }
    std::string title() const override { return title_; }
    void setTitle(std::string t) { ui::display::change(title_, std::move(t)); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string s) { ui::display::change(subtitle_, std::move(s)); }

private:
    Coordinate coordinate_;
    std::string title_, subtitle_;
};

}  // namespace mapkit
