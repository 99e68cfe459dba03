#pragma once
// The strip of page titles the consultation tab and the agents' area stand under their bar:
// white, 40 points tall, thin grey separators between the titles, the blue sliding mark along its
// foot and one title carrying a small yellow badge; the pages below it turn by a title tap or a
// swipe anywhere on the screen.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/SwipePager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace consult {

constexpr double kTitleStripHeight = 40;
// The strip's buttons are tagged from here on.
constexpr int64_t kTitleStripTagBase = 1000;

struct TitleStrip {
    ui::ViewPtr view;
    ui::ViewPtr mark;
    std::vector<ui::ButtonPtr> buttons;
};

// The badge `text` on title `index`, `offset` right of the title's middle.
struct TitleBadge {
    size_t index = 0;
    std::string text;
    double offset = 0;
};

// Adds the strip to `host`'s view at `top` (the bar's foot) and returns its parts.
TitleStrip addTitleStrip(ui::ViewController& host, double top, const std::vector<std::string>& titles,
                         const TitleBadge& badge);

// The pager that turns `pages` below the strip, filling the screen under it.
SwipePagerPtr makeTitleStripPager(ui::ViewController& host, const TitleStrip& strip,
                                  const std::vector<ui::ViewControllerPtr>& pages);

}  // namespace consult
