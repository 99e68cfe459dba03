#pragma once
// The ordinary user's add limit of the micro-site's lists: an agent of level 0 with 3 items
// already gets one alert offering the paid certification upgrade instead of adding more.
#include <cstddef>
#include <memory>

#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"

class OrdinaryUserLimit : public ui::AlertViewDelegate, public std::enable_shared_from_this<OrdinaryUserLimit> {
public:
    static constexpr size_t kLimit = 3;
    static constexpr int64_t kAlertTag = 101;

    // The screen whose navigation stack the upgrade page goes on.
    static std::shared_ptr<OrdinaryUserLimit> make(std::weak_ptr<ui::ViewController> screen);

    // True, and the alert shown, when the current user is ordinary and holds `count` ≥ 3 items.
    bool refuses(size_t count);
    // "升级认证" opens the certification page 0.35 seconds later; "取消" only closes.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

    struct Key {
        explicit Key() = default;
    };
    OrdinaryUserLimit(Key, std::weak_ptr<ui::ViewController> screen) : screen_(std::move(screen)) {}

private:
    std::weak_ptr<ui::ViewController> screen_;
};
