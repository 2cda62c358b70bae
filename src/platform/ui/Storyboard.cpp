/*
 * Keeps two process-wide registries of factories, one for storyboard scenes and one for nibs, and
 * makes objects from them by name. Storyboard objects hold just their name; their scenes are
 * looked up in the registry at each call, so a scene registered after a storyboard was handed out
 * is still found.
 */
#include "platform/ui/Storyboard.h"

#include <map>

namespace ui {

namespace {

struct StoryboardEntry {
    std::shared_ptr<Storyboard> board;
    std::map<std::string, Storyboard::Factory> scenes;
    std::string initial;
};

// A function-local static is built on first use, so registrations made during static
// initialization find the map ready.
std::map<std::string, StoryboardEntry>& boards() {
    static std::map<std::string, StoryboardEntry> b;
    return b;
}

// Creates the entry when the name is new, so even a query such as hasScene adds an empty
// storyboard to the registry.
StoryboardEntry& entry(const std::string& name) {
    auto& e = boards()[name];
    if (!e.board) e.board = std::make_shared<Storyboard>(name);
    return e;
}

std::map<std::string, Nib::Factory>& nibs() {
    static std::map<std::string, Nib::Factory> n;
    return n;
}

}  // namespace

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) { return entry(name).board; }

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, Factory factory) {
    entry(storyboard).scenes[identifier] = std::move(factory);
}

void Storyboard::setInitialScene(const std::string& storyboard, const std::string& identifier) {
    entry(storyboard).initial = identifier;
}

// Clears the scenes but keeps the board objects, so a storyboard obtained earlier is still the one
// its name returns and can be given scenes again.
void Storyboard::resetRegistry() {
    for (auto& [name, e] : boards()) {
        e.scenes.clear();
        e.initial.clear();
    }
}

ViewControllerPtr Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    auto& e = entry(name_);
    auto it = e.scenes.find(identifier);
    // Calling an empty std::function would throw, so an empty factory counts as an unknown scene.
    if (it == e.scenes.end() || !it->second) return nullptr;
    auto vc = it->second();
    if (!vc) return nullptr;
    // Storyboard and identifier are set before awakeFromNib so that the hook can already read
    // them.
    vc->setStoryboard(e.board);
    vc->setStoryboardIdentifier(identifier);
    vc->awakeFromNib();
    return vc;
}

ViewControllerPtr Storyboard::instantiateInitialViewController() {
    const auto& initial = entry(name_).initial;
    if (initial.empty()) return nullptr;
    return instantiateViewControllerWithIdentifier(initial);
}

bool Storyboard::hasScene(const std::string& identifier) const { return entry(name_).scenes.count(identifier) > 0; }

// The identifiers come in sorted order, the order of the map's keys, not in the order of
// registration.
std::vector<std::string> Storyboard::sceneIdentifiers() const {
    std::vector<std::string> out;
    for (const auto& [id, f] : entry(name_).scenes) out.push_back(id);
    return out;
}

// Registering a name again replaces its factory; views already made are not touched.
void Nib::registerNib(const std::string& name, Factory factory) { nibs()[name] = std::move(factory); }

bool Nib::exists(const std::string& name) { return nibs().count(name) > 0; }

ViewPtr Nib::instantiate(const std::string& name) {
    auto it = nibs().find(name);
    if (it == nibs().end() || !it->second) return nullptr;
    auto v = it->second();
    if (v) v->awakeFromNib();
    return v;
}

void Nib::resetRegistry() { nibs().clear(); }

}  // namespace ui
