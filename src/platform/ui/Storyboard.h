#pragma once
// The storyboard registry standing in for storyboard files: a storyboard by name has an
// initial scene and scenes made by identifier. Screens register their factories; making
// a scene sets its storyboard and calls awakeFromNib.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    using Factory = std::function<ViewControllerPtr()>;

    // The storyboard of that name (made on first use; it may still have no scenes).
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);
    static void registerScene(const std::string& storyboard, const std::string& identifier, Factory factory);
    static void setInitialScene(const std::string& storyboard, const std::string& identifier);
    // Forgets every registration (tests).
    static void resetRegistry();

    const std::string& name() const { return name_; }
    // Null when no scene has the identifier.
    ViewControllerPtr instantiateViewControllerWithIdentifier(const std::string& identifier);
    ViewControllerPtr instantiateInitialViewController();
    bool hasScene(const std::string& identifier) const;
    std::vector<std::string> sceneIdentifiers() const;

    explicit Storyboard(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

// Named view layouts standing in for nib files (cells, headers, keyboards).
class Nib {
public:
    using Factory = std::function<ViewPtr()>;
    static void registerNib(const std::string& name, Factory factory);
    static bool exists(const std::string& name);
    // A new view of the layout (its awake hook done), or null for an unknown name.
    static ViewPtr instantiate(const std::string& name);
    static void resetRegistry();

    // The nib of a cell class whose layout has a name (`Cell::kNibName`), registered with the
    // cell the first time it is asked for (again after a reset): each view of it a new Cell.
    // ListRows::setNib and nibCell take it so; a screen never registers a nib itself.
    template <class Cell>
    static std::string of() {
        const std::string name = Cell::kNibName;
        if (!exists(name)) registerNib(name, [] { return ViewPtr(std::make_shared<Cell>()); });
        return name;
    }
};

}  // namespace ui
