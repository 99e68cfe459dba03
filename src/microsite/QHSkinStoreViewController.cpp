/*
 * Adds the store's own parts to the shared grid screen: a title, a membership strip above the
 * grid, the cell type with its row height, and a link to the user's own skins. It also listens for
 * the skin-changed notification and passes the posted records to changeSkin, which rewrites the
 * in-use marks in the loaded list.
 */
#include "microsite/QHSkinStoreViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "microsite/QHMySkinViewController.h"
#include "microsite/QHSkinStoreCell.h"
#include "microsite/SkinApply.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kStripHeight = 40;

}  // namespace

void QHSkinStoreViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("皮肤商店");
    setNavigationBarRightButtonTitle("我的");
    view()->setBackgroundColor(ui::Color::white());

    auto strip = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, ui::Screen::size().width, kStripHeight});
    strip->setBackgroundColor(ui::Color::clear());
    strip->setUserInteractionEnabled(false);
    auto icon = std::make_shared<ui::ImageView>(render::Image::named("mine_level"));
    icon->setFrame({10, 5, 30, 30});
    strip->addSubview(icon);
    auto label = std::make_shared<ui::Label>(ui::Rect{45, 0, 200, kStripHeight});
    label->setFont(ui::Font::named(UIFont::kAppFontName, 13));
    label->setTextColor(ui::Color::black());
    label->setText("开通钻石会员尊享个性皮肤");
    strip->addSubview(label);
    view()->addSubview(strip);

    // The grid begins below the bar and the strip, at 64 + 40 = 104.
    buildGrid(kBarHeight + kStripHeight);

    // The callback holds the screen weakly, so the registration does not keep it alive, and a
    // notification that arrives after it is gone does nothing.
    std::weak_ptr<QHSkinStoreViewController> weakSelf =
        std::static_pointer_cast<QHSkinStoreViewController>(shared_from_this());
    skinObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kSkinChangedNotification, [weakSelf](const core::Notification& note) {
            if (auto self = weakSelf.lock()) self->changeSkin(note.object);
        });
}

std::shared_ptr<QHSkinStoreCell> QHSkinStoreViewController::makeCell() { return std::make_shared<QHSkinStoreCell>(); }

double QHSkinStoreViewController::rowHeight() const { return QHSkinStoreCell::cellForHeight(); }

void QHSkinStoreViewController::changeSkin(const Json& posted) {
    if (!posted.is_array()) return;
    for (const auto& record : posted) {
        if (!record.is_object()) continue;
        const int64_t applied = longValue(record, "theme_id");
        // If the posted record has theme_id 7, the skin with id 7 is replaced by that whole
        // record, and every other skin object is returned as a copy with isdefault set to 0.
        markRecords([&](const Json& skin) {
            if (longValue(skin, "theme_id") == applied) return record;
            // An entry that is not an object is returned unchanged, since writing a key into it
            // would throw or, for null, turn it into an object.
            if (!skin.is_object()) return skin;
            Json marked = skin;
            marked["isdefault"] = 0;
            return marked;
        });
    }
}

void QHSkinStoreViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto mine = std::make_shared<QHMySkinViewController>();
    mine->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(mine, true);
}
