/*
 * Builds a chooser with two tabs whose pages are one list class loaded with different flags. A
 * tapped row goes from the page's choose() through a weak delegate to the chooser, which passes it
 * on to its own weak delegate and then pops itself. The pager takes the tab buttons, the underline
 * and the pages together, so viewDidLoad has all three ready before it makes the pager.
 */
#include "plans/QHCompanyListViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kTabHeight = 40;

}  // namespace

// ---- QHCompanyListCategoryViewController

void QHCompanyListCategoryViewController::viewDidLoad() {
    QHCompanyRowsController::viewDidLoad();
    // The chooser's bar and tabs stand above the page.
    navView->setHidden(true);
}

// Adds to the base set, so the user's own keys stay in the request. The base viewDidLoad calls
// this, so is_company must be set before the page's view loads.
Json QHCompanyListCategoryViewController::parameters() const {
    Json set = QHCompanyRowsController::parameters();
    set["is_company"] = is_company;
    return set;
}

// The frame is relative to the page's own view, hence y 0, while the height still gives up the bar
// and the tabs: a screen 667 high leaves 667 - 64 - 40 = 563.
ui::Rect QHCompanyListCategoryViewController::tableFrame() const {
    const auto screen = ui::Screen::size();
    return {0, 0, screen.width, screen.height - 64 - kTabHeight};
}

// The page does not own the chooser; if the chooser is gone, the tap is dropped.
void QHCompanyListCategoryViewController::choose(const Json& company) {
    if (auto chooser = delegate.lock()) chooser->QHCompanyListCategoryViewControllerGetTheSelectedCompantMessage(company);
}

// ---- QHCompanyListViewController

void QHCompanyListViewController::setScreenValue(const std::string& key, const Json& value) {
    // Other keys are ignored, and a value that toText cannot turn into text leaves action empty.
    if (key == "action") action = json_convert::toText(value).value_or("");
}

void QHCompanyListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("公司列表");
    titleArray = {"保险公司", "代理公司"};
    const auto screen = ui::Screen::size();
    const double tabWidth = screen.width / 2;

    topView = std::make_shared<ui::View>(ui::Rect{0, 64, screen.width, kTabHeight});
    topView->setBackgroundColor(ui::Color::white());
    auto line = std::make_shared<ui::View>(ui::Rect{0, 39, screen.width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    topView->addSubview(line);
    underLineView = std::make_shared<ui::View>(ui::Rect{0, 39, tabWidth - 20, 1});
    underLineView->setBackgroundColor(UIColor::brandBlue());
    topView->addSubview(underLineView);
    std::vector<ui::ButtonPtr> buttons;
    for (size_t i = 0; i < titleArray.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{tabWidth * i, 0, tabWidth, kTabHeight});
        button->setTitle(titleArray[i]);
        button->setBackgroundColor(ui::Color::clear());
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::brandBlue(), ui::ControlStateSelected);
        topView->addSubview(button);
        buttons.push_back(button);
    }
    auto divider = std::make_shared<ui::View>(ui::Rect{tabWidth, 5, 1, 30});
    divider->setBackgroundColor(UIColor::grayf6());
    topView->addSubview(divider);
    auto center = underLineView->center();
    center.x = tabWidth * 0.5;
    underLineView->setCenter(center);
    view()->addSubview(topView);

    std::vector<ui::ViewControllerPtr> pages;
    auto self = std::dynamic_pointer_cast<QHCompanyListCategoryViewControllerDelegate>(shared_from_this());
    // The order must match titleArray and the buttons: the first page asks for kind 1, the second
    // for kind 0.
    for (int64_t kind : {1, 0}) {
        auto page = std::make_shared<QHCompanyListCategoryViewController>();
        page->is_company = kind;
        page->delegate = self;
        pages.push_back(page);
    }
    SwipePager::Options options;
    options.swipeView = view();
    pager = SwipePager::make(*this, {0, 64 + kTabHeight, screen.width, screen.height - kTabHeight - 64}, buttons,
                             underLineView, pages, options);
}

void QHCompanyListViewController::QHCompanyListCategoryViewControllerGetTheSelectedCompantMessage(const Json& company) {
    // Without an opener to hear the choice the chooser only browses.
    auto opener = delegate.lock();
    if (!opener) return;
    opener->getTheSelectedCompantMessage(company);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
