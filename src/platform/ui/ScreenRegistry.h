#pragma once
// Screens that may be opened by class name (the router, the page bridge). Only screens meant to
// be opened that way are registered; an unknown name opens nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class ScreenRegistry {
public:
    using Factory = std::function<ViewControllerPtr()>;

    static ScreenRegistry& shared();

    // Registers (or replaces) the factory of `className`.
    void add(const std::string& className, Factory factory);
    // Registers `className` as made by Screen's plain constructor.
    template <typename Screen>
    void add(const std::string& className) {
        add(className, [] { return std::make_shared<Screen>(); });
    }
    // A new screen of that class, or null when the name is not registered.
    ViewControllerPtr make(const std::string& className) const;
    bool has(const std::string& className) const;
    std::vector<std::string> names() const;
    void remove(const std::string& className);

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace ui
