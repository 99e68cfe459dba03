#pragma once
// The older toolbox: a server banner over eleven tool tiles, four a row. Most tools need a
// user; a tile tapped without one presents the login screen instead.
#include <memory>
#include <string>
#include <vector>

#include "foundation/AutoAdPageScrollView.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"

namespace ui {
class Button;
}

class QHNewToolBoxViewController : public QHBaseViewController,
                                   public AutoAdPageScrollViewDelegate,
                                   public ui::AlertViewDelegate {
public:
    // The title label inside each tile.
    static constexpr int64_t kTitleTag = 200;

    const char* className() const override { return "QHNewToolBoxViewController"; }

    // The tiles in order: title and icon.
    struct Tool {
        const char* title;
        const char* icon;
    };
    static const std::vector<Tool>& tools();
    // Whether the tool needs a logged-in user.
    static bool needsUser(const std::string& title);

    // The banner records of the last non-empty answer.
    Json adArray = Json::array();
    std::shared_ptr<AutoAdPageScrollView> adView;
    // Holds the tiles; moves below the banner or up under the bar.
    ui::ViewPtr toolsView;

    // Asks the server for the banner.
    void loadADData();
    // A tile's action: opens the tool named by its title label.
    void toolButtonClick(ui::Button& sender);
    // Opens the tool with this title (after the login gate).
    void openTool(const std::string& title);

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // AutoAdPageScrollViewDelegate
    void didClickPage(AutoAdPageScrollView& view, int64_t index) override;
    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

private:
    void showBanner(const Json& list);
    void moveTools(double y);
};
