/*
 * Lays out badge pictures from left to right for a list of numbers. setIconArray first settles the
 * single level badge, then chains the other three, each placed from the right edge of the one
 * before. An absent badge keeps a zero-width frame at that edge, so the chain closes up without
 * gaps.
 */
#include "consult/QHMineIconView.h"

#include <nlohmann/json.hpp>

#include "platform/render/Image.h"

namespace {

// The type is tested before get, which would throw on text. Comparing as double lets 4.0 match 4,
// while 4.5 matches nothing.
bool holds(const Json& numbers, int badge) {
    if (!numbers.is_array()) return false;
    for (const auto& value : numbers)
        if (value.is_number() && value.get<double>() == badge) return true;
    return false;
}

// Puts `view` after `left` (5 points apart) at its picture's own size, centred on `height`; with
// no picture, a zero-size frame right at `left`'s edge.
void place(ui::ImageView& view, const char* name, double after, double height, bool present) {
    // A picture that can't be loaded is treated like an absent badge.
    auto image = present ? render::Image::named(name) : nullptr;
    view.setImage(image);
    if (!image) {
        view.setFrame({after, 0, 0, 0});
        return;
    }
    const auto size = image->size();
    view.setFrame({after + 5, (height - size.height) / 2, size.width, size.height});
}

}  // namespace

std::shared_ptr<QHMineIconView> QHMineIconView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHMineIconView>(Passkey{}, frame);
    for (const auto& badge : {view->iv1, view->iv2, view->iv3, view->iv4}) view->addSubview(badge);
    return view;
}

QHMineIconView::QHMineIconView(Passkey, const ui::Rect& frame)
    : ui::View(frame),
      iv1(std::make_shared<ui::ImageView>()),
      iv2(std::make_shared<ui::ImageView>()),
      iv3(std::make_shared<ui::ImageView>()),
      iv4(std::make_shared<ui::ImageView>()) {}

void QHMineIconView::setIconArray(const Json& numbers) {
    iconArray_ = numbers.is_array() ? numbers : Json::array();
    const double height = bounds().height;

    // Order matters, as the first match wins: a list holding 1 and 3 shows only the badge for 3.
    static const std::pair<int, const char*> levels[] = {
        {4, "mine_icon_gaozuan"}, {3, "mine_icon_zuanshi"}, {2, "mine_icon_ren+"}, {1, "mine_icon_renzheng"}};
    const char* level = nullptr;
    for (const auto& [badge, name] : levels)
        if (holds(iconArray_, badge)) {
            level = name;
            break;
        }
    auto levelImage = level ? render::Image::named(level) : nullptr;
    iv1->setImage(levelImage);
    if (levelImage) {
        const auto size = levelImage->size();
        iv1->setFrame({5, (height - size.height) / 2, size.width, size.height});
    } else {
        // Resets a frame left by an earlier call, so the next badge starts at 0 + 5.
        iv1->setFrame({0, 0, 0, 0});
    }
    // These three must run in order, since each reads the frame just set. With a level picture 20
    // wide, iv1 spans 5 to 25; if 5 is absent, iv2 sits at 25 with no width and iv3 starts at 30.
    place(*iv2, "mine_icon_bao", iv1->frame().maxX(), height, holds(iconArray_, 5));
    place(*iv3, "mine_icon_shiming", iv2->frame().maxX(), height, holds(iconArray_, 6));
    place(*iv4, "mine_icon_qiandan", iv3->frame().maxX(), height, holds(iconArray_, 7));
}
