#pragma once
// My skins "我的皮肤": the agent's own skins with their validity; a use button applies its skin
// at once (then the agent's site opens wearing it), the rest of a column opens the preview.
#include <cstdint>

#include "microsite/SkinGridScreen.h"

class QHMySkinViewController : public SkinGridScreen {
public:
    const char* className() const override { return "QHMySkinViewController"; }

    // A use button: nothing while its skin is in use; otherwise it turns "正在使用" and applies.
    void actionBtnClick(ui::Button& button);
    void changeMySkinByThemeId(int64_t themeId);

    void viewDidLoad() override;

protected:
    std::string from() const override { return "mytheme"; }
    std::shared_ptr<QHSkinStoreCell> makeCell() override;
    std::string cellIdentifier() const override { return "QHMySkinCell"; }
    double rowHeight() const override;
    void connectRow(QHSkinStoreCell& cell, int64_t row) override;
};
