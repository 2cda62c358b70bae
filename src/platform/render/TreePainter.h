#pragma once
// Walks a view tree and draws each view by its kind, in subview order, with its frame,
// transform, alpha, background, corner radius, clipping and border.
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/render/Occlusion.h"
#include "platform/render/Painter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/View.h"

namespace ui {
class ActionSheet;
class ActivityIndicatorView;
class AlertView;
class DatePicker;
class ImageSwitch;
class BarButtonItem;
class Label;
class NavigationBar;
class PageControl;
class PickerView;
class ProgressHUD;
class RichTextLabel;
class SearchBar;
class SegmentedControl;
class Switch;
class TabBar;
class TableView;
class TableViewCell;
class TextField;
class TextView;
class Toolbar;
}  // namespace ui

namespace mapkit {
class AnnotationView;
class MapView;
}  // namespace mapkit

namespace render::detail {

class TreePainter {
public:
    // With `occlusion`, what later views hide of a view is not drawn.
    explicit TreePainter(Painter& painter, Occlusion* occlusion = nullptr) : p_(painter), occlusion_(occlusion) {}

    // Spinners drawn as far into their turn as they are at `time` (none: as they start), each
    // that turns told to `turning` (Options::time, Options::turning).
    void turnSpinnersAt(std::optional<fnd::MonoTime> time, std::vector<Turning>* turning) {
        time_ = time;
        turning_ = turning;
    }

    // Draws the view at its frame's origin in the current coordinates, or at `origin`
    // for views that their holder places (bar items, title views, alert fields).
    void drawView(ui::View& view, std::optional<ui::Point> origin = std::nullopt);

    // Laid over the whole screen, the dimmed backdrop where `backdrop` shows (its own boxes
    // hide the rest).
    void drawAlert(ui::AlertView& alert, ui::Size screen, const Shown& backdrop = {});
    void drawActionSheet(ui::ActionSheet& sheet, ui::Size screen, const Shown& backdrop = {});

private:
    void drawContent(ui::View& v, ui::Rect bounds);
    void drawOverContent(ui::View& v, ui::Rect bounds);
    // Whether a subview shows, and where when its holder places it.
    bool placeSubview(ui::View& parent, ui::View& sub, std::optional<ui::Point>& origin);

    void drawLabel(ui::Label& label, ui::Rect b);
    void drawRichTextLabel(ui::RichTextLabel& label, ui::Rect b);
    void drawCellBackground(ui::TableViewCell& cell, ui::Rect b);
    void drawCellAccessory(ui::TableViewCell& cell, ui::Rect b);
    void drawTableDecorations(ui::TableView& table, ui::Rect b);

    void drawNavigationBar(ui::NavigationBar& bar, ui::Rect b);
    double barItemWidth(const ui::BarButtonItem& item);
    void drawBarItem(ui::BarButtonItem& item, double x, ui::Rect bar, ui::Color tint);
    void drawTabBar(ui::TabBar& bar, ui::Rect b);
    void drawToolbar(ui::Toolbar& bar, ui::Rect b);
    void drawSearchBar(ui::SearchBar& bar, ui::Rect b);

    void drawTextField(ui::TextField& field, ui::Rect b);
    void drawTextView(ui::TextView& view, ui::Rect b);
    void drawSwitch(ui::Switch& sw, ui::Rect b);
    void drawImageSwitch(ui::ImageSwitch& sw, ui::Rect b);
    void drawDatePicker(ui::DatePicker& picker, ui::Rect b);
    void drawPickerView(ui::PickerView& picker, ui::Rect b);
    void drawSegmentedControl(ui::SegmentedControl& sc, ui::Rect b);
    void drawPageControl(ui::PageControl& pc, ui::Rect b);
    void drawActivityIndicator(ui::ActivityIndicatorView& ai, ui::Rect b);
    void drawProgressHUD(ui::ProgressHUD& hud, ui::Rect b);
    void drawSpinner(ui::Point centre, double radius, ui::Color color, int brightestSpoke);
    // The brightest spoke of a spinner that turned from `start`, drawn about `centre` with
    // `radius`; one that turns is told where it shows.
    int spinnerStep(fnd::MonoTime start, ui::Point centre, double radius);

    // The map (MapViews.cpp): its ground under the markers, the rest over them.
    void drawMapGround(mapkit::MapView& map, ui::Rect b);
    void drawAnnotationView(mapkit::AnnotationView& marker, ui::Rect b);
    void drawMapOverContent(mapkit::MapView& map, ui::Rect b);

    Painter& p_;
    Occlusion* occlusion_;
    std::optional<fnd::MonoTime> time_;
    std::vector<Turning>* turning_ = nullptr;
};

}  // namespace render::detail
