#pragma once
// The skin store "皮肤商店": every skin, three to a row, page by page; a tap opens the skin's
// preview, "我的" opens My skins, and the "in use" marks follow every applied skin.
#include "microsite/SkinGridScreen.h"
#include "platform/core/NotificationCenter.h"

class QHSkinStoreViewController : public SkinGridScreen {
public:
    const char* className() const override { return "QHSkinStoreViewController"; }

    // Re-marks the list from the applied skins' records: a posted record takes the place of the
    // skin with its "theme_id", every other skin loses its mark.
    void changeSkin(const Json& posted);
    // "我的": My skins.
    void navigationBarRightButtonPressed(ui::Control* sender) override;

    void viewDidLoad() override;

protected:
    std::string from() const override { return "theme"; }
    std::shared_ptr<QHSkinStoreCell> makeCell() override;
    std::string cellIdentifier() const override { return "QHSkinStoreCell"; }
    double rowHeight() const override;

private:
    core::Observer skinObserver_;
};
