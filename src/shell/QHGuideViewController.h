#pragma once
// The first-launch guide: four full-screen pictures swiped through, with a start area on the
// last one. Opened by the start-up (leaving sets this build's guide flag and enters the main
// interface) or again from the About page (leaving only goes back).
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/Image.h"

namespace ui {
class ScrollView;
}

class QHGuideViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHGuideViewController"; }

    // 1 when the About page opened the guide; 0 when the start-up did.
    int64_t from = 0;
    std::vector<ui::ImagePtr> imageArray;
    std::shared_ptr<ui::ScrollView> bgScrollView;
    // The start area over the lower middle of the fourth picture.
    std::shared_ptr<ui::Button> goBtn;

    void viewDidLoad() override;
    void goBtnClick();
};
