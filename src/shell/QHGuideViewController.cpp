/*
 * Lays four screen-wide pictures side by side in a paging scroll view and puts a transparent
 * button over the last one. The value of from decides what that button does: go back to the screen
 * below, or record that the guide was seen and hand over to the app delegate. It is read at the
 * tap, not while the screen is built.
 */
#include "shell/QHGuideViewController.h"

#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "shell/AppDelegate.h"

void QHGuideViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);

    // The number of pictures sets the content width below, so a list left from an earlier load
    // would add extra pages.
    imageArray.clear();
    for (const char* name : {"guide_1.jpg", "guide_2.jpg", "guide_3.jpg", "guide_4.jpg"})
        imageArray.push_back(render::Image::named(name));

    const double W = ui::Screen::size().width;
    const double H = ui::Screen::size().height;
    bgScrollView = std::make_shared<ui::ScrollView>();
    bgScrollView->setFrame({0, 0, W, H});
    bgScrollView->setBackgroundColor(ui::Color::clear());
    bgScrollView->setShowsHorizontalScrollIndicator(false);
    bgScrollView->setPagingEnabled(true);
    bgScrollView->setBounces(false);
    // One screen width per picture: four pictures on a 375-point screen give 1500 points, which
    // paging divides into four stops.
    bgScrollView->setContentSize({W * static_cast<double>(imageArray.size()), H});
    view()->addSubview(bgScrollView);

    for (size_t i = 0; i < imageArray.size(); ++i) {
        auto picture = std::make_shared<ui::ImageView>(imageArray[i]);
        picture->setFrame({static_cast<double>(i) * W, 0, W, H});
        // Pushed over a screen the guide lies under the bar: the pictures fill the height left.
        picture->setAutoresizingMask(ui::FlexibleHeight);
        bgScrollView->addSubview(picture);
    }

    // No title and no picture of its own: the fourth picture draws the start button here.
    goBtn = std::make_shared<ui::Button>();
    // Centred on the fourth page: with a width of 375 the left edge is 1125 + 87.5 = 1212.5. The
    // factor 3 is fixed, so adding or removing a picture means changing it as well.
    goBtn->setFrame({W * 3 + (W - 200) / 2, H - 90, 200, 60});
    goBtn->setBackgroundColor(ui::Color::clear());
    // It keeps its place over the fourth picture's button, from the bottom.
    goBtn->setAutoresizingMask(ui::FlexibleTopMargin);
    // The screen owns the button, so its action keeps only a weak pointer back.
    std::weak_ptr<QHGuideViewController> guard = std::static_pointer_cast<QHGuideViewController>(shared_from_this());
    goBtn->addTarget(
        [guard](ui::Control&) {
            if (auto self = guard.lock()) self->goBtnClick();
        },
        ui::TouchUpInside);
    bgScrollView->addSubview(goBtn);
}

void QHGuideViewController::goBtnClick() {
    // Opened again from inside the app, the guide is merely popped and the flag stays untouched.
    if (from == 1) {
        if (auto nav = navigationController()) nav->popViewController(true);
        return;
    }
    // The flag is stored before the main interface is set up, so it is already in place when the
    // app delegate takes over.
    core::UserDefaults::standard().setBool(AppDelegate::guideFlagKey(), true);
    if (auto delegate = sharedAppDelegate()) delegate->postInitAppIndexViewController();
}
