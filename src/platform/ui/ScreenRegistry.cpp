/*
 * Maps class names to factories in one process-wide registry; make() runs the factory stored under
 * the name, if any.
 */
#include "platform/ui/ScreenRegistry.h"

namespace ui {

ScreenRegistry& ScreenRegistry::shared() {
    // Never deleted, so it still works while other statics are destroyed at exit.
    static ScreenRegistry* registry = new ScreenRegistry();
    return *registry;
}

void ScreenRegistry::add(const std::string& className, Factory factory) {
    // Keeps empty factories out, so make() can call what it finds unchecked.
    if (className.empty() || !factory) return;
    factories_[className] = std::move(factory);
}

ViewControllerPtr ScreenRegistry::make(const std::string& className) const {
    auto it = factories_.find(className);
    if (it == factories_.end()) return nullptr;
    return it->second();
}

bool ScreenRegistry::has(const std::string& className) const { return factories_.count(className) > 0; }

std::vector<std::string> ScreenRegistry::names() const {
    std::vector<std::string> list;
    for (auto& [name, factory] : factories_) list.push_back(name);
    return list;
}

void ScreenRegistry::remove(const std::string& className) { factories_.erase(className); }

}  // namespace ui
