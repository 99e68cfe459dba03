/*
 * Keeps a paged list in step with the chosen-company record. A change of the record reaches
 * updateCompanyInfo through the host's callback, which resets the list and loads again; each page
 * then goes through requestPage to the subclass's sendPage. A company picked in the grid is only
 * stored in the record, not applied to the list directly.
 */
#include "plans/QHCompanyPagedListController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

void QHCompanyPagedListController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(pageTitle());
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHCompanyPagedListController>(shared_from_this());

    auto arrow = std::make_shared<ui::ImageView>(render::Image::named("home_arrowDown"));
    auto arrowFrame = arrow->frame();
    // The bar's items are laid out from the right edge: on a screen 375 wide an arrow 12 wide
    // lands at x 351, and the button, 80 wide with a gap of 5, at 266.
    arrowFrame.x = screen.width - 12 - arrowFrame.width;
    arrowFrame.y = 20 + (44 - arrowFrame.height) / 2;
    arrow->setFrame(arrowFrame);
    arrow->setBackgroundColor(ui::Color::clear());
    navView->addSubview(arrow);
    companyBtn = std::make_shared<ui::Button>(ui::Rect{arrowFrame.x - 5 - 80, 20, 80, 44});
    companyBtn->setBackgroundColor(ui::Color::clear());
    companyBtn->titleLabel()->setFont(UIFont::regular(14));
    companyBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    plans::onTap(companyBtn, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHCompanyPagedListController&>(page).companyBtnClick();
    });
    navView->addSubview(companyBtn);

    // Must be filled before the first load below, because requestPage builds each request on it.
    dictionary = currentUser()->mustParameters();
    std::weak_ptr<QHCompanyPagedListController> weak = self;
    buildTable({0, 64, screen.width, screen.height - 64 - bottomSpace()});

    // The callback holds the screen weakly; a strong pointer would let the screen keep itself
    // alive through host_.
    host_ = std::make_unique<chosen_company::Host>([weak](const chosen_company::Company&) {
        if (auto screen = weak.lock()) screen->updateCompanyInfo();
    });
    updateCompanyInfo();
}

// Needs companyBtn and the table, so viewDidLoad calls it last. selectId is set before the load
// because requestPage reads it.
void QHCompanyPagedListController::updateCompanyInfo() {
    const auto company = chosen_company::read();
    selectId = company.id;
    companyBtn->setTitle(company.name);
    // A new company starts again at page 1; the answer of a load under way is dropped.
    list().reset();
    loadNewTableData();
}

void QHCompanyPagedListController::requestPage(int64_t page) {
    // Works on a copy, so the company and page of one request never stay behind in dictionary.
    Json parameters = dictionary;
    parameters[companyKey()] = selectId;
    track(sendPage(pageParameters(std::move(parameters), page)));
}

void QHCompanyPagedListController::companyBtnClick() {
    auto box = ui::ScreenRegistry::shared().make("QHCompanyBoxViewController");
    if (!box) return;
    setScreenValue(box, "defaultId", selectId);
    if (auto taker = std::dynamic_pointer_cast<QHCompanyBoxDelegateTaker>(box))
        taker->setCompanyBoxDelegate(std::dynamic_pointer_cast<QHCompanyBoxViewControllerDelegate>(shared_from_this()));
    box->setHidesBottomBarWhenPushed(true);
    presentViewController(box, true);
}

void QHCompanyPagedListController::didSelectedCompanyMessage(const Json& company) { chosen_company::storeChoice(company); }
