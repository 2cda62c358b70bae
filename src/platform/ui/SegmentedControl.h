#pragma once
// Segments with titles or images; a user's pick sends ValueChanged. New instances take
// their look from the appearance registry (appearance()).
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextAttributes.h"

namespace ui {

struct SegmentedControlAppearance {
    std::map<std::pair<unsigned, BarMetrics>, ImagePtr> backgroundImages;
    std::map<unsigned, TextAttributes> titleTextAttributes;
    // (left segment state, right segment state, metrics) -> divider image
    std::map<std::tuple<unsigned, unsigned, BarMetrics>, ImagePtr> dividerImages;
    std::optional<Color> tintColor;
};

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(std::vector<std::string> titles);
    // The registry that later instances copy at creation.
    static SegmentedControlAppearance& appearance();

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int i);  // from code: no ValueChanged
    std::string titleForSegmentAtIndex(int i) const;
    void setTitleForSegmentAtIndex(std::string title, int i);
    ImagePtr imageForSegmentAtIndex(int i) const;
    void setImageForSegmentAtIndex(ImagePtr image, int i);
    void insertSegmentWithTitleAtIndex(std::string title, int i, bool animated = false);
    void removeSegmentAtIndex(int i, bool animated = false);
    void removeAllSegments();
    bool isEnabledForSegmentAtIndex(int i) const;
    void setEnabledForSegmentAtIndex(bool e, int i);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }

    void setBackgroundImageForStateBarMetrics(ImagePtr image, unsigned state, BarMetrics m);
    ImagePtr backgroundImageForStateBarMetrics(unsigned state, BarMetrics m) const;
    void setTitleTextAttributesForState(TextAttributes a, unsigned state);
    std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;
    void setDividerImage(ImagePtr image, unsigned left, unsigned right, BarMetrics m);
    ImagePtr dividerImage(unsigned left, unsigned right, BarMetrics m) const;

    // The user taps a segment (the UI driver). Disabled segments ignore it.
    void userSelectSegment(int i);
    // The segment under a point (the segments share the width equally), or kNoSegment.
    int segmentAtPoint(Point p) const;
    // A touch that ends inside picks the segment under it.
    void touchesEndedInside() override;

private:
    struct Segment {
        std::string title;
        ImagePtr image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    SegmentedControlAppearance look_;
};

}  // namespace ui
