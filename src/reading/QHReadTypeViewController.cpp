/*
 * Shows the articles of one type split by category. The page requests the categories when its view
 * loads, puts an all-articles entry in front of the answer, and then builds the tab strip and the
 * pager, so both are absent until a request has succeeded. A tab and its list share one index, and
 * moving the mark under the tabs also scrolls the strip. A list takes its two ids before its view
 * loads, because it copies them into its request parameters there.
 */
#include "reading/QHReadTypeViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kStripHeight = 35;
constexpr int64_t kTabTagBase = 1000;

}  // namespace

// ---- The category page

void QHReadTypeViewController::setScreenValue(const std::string& key, const Json& value) {
    // Must arrive before the view loads, since the title and the category request read type_id
    // there. A value that does not convert to a number becomes 0, the picture-and-text type.
    if (key == "type_id") type_id = json_convert::toInt64(value).value_or(0);
}

// Picks the offset from where the tab would lie on an unscrolled strip. With a strip 320 wide and
// 8 tabs: tab 1 has its middle at 112.5, left of 160, and gives 0; tab 2 gives 187.5 - 160 = 27.5,
// which centres it; tab 4 starts at 300 and crosses the edge, giving 160; tab 5 starts at 375,
// beyond the edge, and gives the end of the strip, 600 - 320 = 280.
double QHReadTypeViewController::changeTitleFrame(int64_t index, double stripWidth, size_t tabs) {
    const double left = kTabWidth * double(index);
    const double right = left + kTabWidth;
    const double middle = left + kTabWidth / 2;
    if (middle < stripWidth / 2) return 0;
    if (right < stripWidth) return middle - stripWidth / 2;
    if (left < stripWidth) return stripWidth / 2;
    return kTabWidth * double(tabs) - stripWidth;
}

std::vector<std::shared_ptr<QHReadCategoryListViewController>> QHReadTypeViewController::pageContent() const {
    std::vector<std::shared_ptr<QHReadCategoryListViewController>> lists;
    // Empty until initContent has made the pager. The cast holds because initContent hands the
    // pager nothing but category lists.
    if (pager_)
        for (const auto& page : pager_->pages())
            lists.push_back(std::static_pointer_cast<QHReadCategoryListViewController>(page));
    return lists;
}

void QHReadTypeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    if (type_id == 0) setTitleString("图文");
    else if (type_id == 1) setTitleString("视频");
    Json parameters = currentUser()->mustParameters();
    parameters["type_id"] = type_id;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // The callbacks hold the page weakly, so an answer that comes after the page is gone is
    // dropped.
    std::weak_ptr<QHReadTypeViewController> weak = std::static_pointer_cast<QHReadTypeViewController>(shared_from_this());
    track(HTTPManager::weiyuedu_category(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // Starts a fresh array holding one object, so the all-articles tab is always index 0.
            // An answer that is not an array leaves that tab alone on the strip.
            self->titleArray_ = Json::array({{{"ac_id", "0"}, {"ac_name", "全部"}}});
            if (data.is_array())
                for (const auto& category : data) self->titleArray_.push_back(category);
            self->initContent();
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        }));
}

void QHReadTypeViewController::initContent() {
    const auto screen = ui::Screen::size();
    const size_t tabs = titleArray_.size();
    topView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, screen.width, kStripHeight});
    topView_->setShowsHorizontalScrollIndicator(false);
    topView_->setShowsVerticalScrollIndicator(false);
    topView_->setBounces(false);
    topView_->setBackgroundColor(ui::Color::white());
    topView_->setContentSize({kTabWidth * double(tabs), kStripHeight});
    view()->addSubview(topView_);
    auto mark = std::make_shared<ui::ImageView>(ui::Rect{0, 32, kTabWidth, 3});
    mark->setBackgroundColor(UIColor::blue());
    mark->setUserInteractionEnabled(true);
    // Added before the buttons, so it lies beneath them and shows through their clear backgrounds.
    // Its y of 32 plus its height of 3 meets the strip's bottom edge at 35.
    topView_->addSubview(mark);

    std::vector<ui::ButtonPtr> buttons;
    std::vector<ui::ViewControllerPtr> lists;
    for (size_t i = 0; i < tabs; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{kTabWidth * double(i), 0, kTabWidth, kStripHeight});
        button->setBackgroundColor(ui::Color::clear());
        button->setTitle(strValue(titleArray_[i], "ac_name", ""));
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setTitleColor(UIColor::colorWithRedi(153, 153, 153));
        button->setTitleColor(UIColor::brandBlue(), ui::ControlStateSelected);
        topView_->addSubview(button);
        buttons.push_back(button);
        auto list = std::make_shared<QHReadCategoryListViewController>();
        // Both ids must be set before the list's view loads, as its viewDidLoad copies them once.
        list->type_id = type_id;
        list->ac_id = longValue(titleArray_[i], "ac_id");
        lists.push_back(list);
    }
    SwipePager::Options options;
    options.duration = 0.35;
    options.tagBase = kTabTagBase;
    std::weak_ptr<ui::ScrollView> strip = topView_;
    const double stripWidth = screen.width;
    // Moving the mark also brings its tab into view.
    options.markFrameFor = [strip, stripWidth, tabs](int64_t index, const ui::Rect& frame) {
        if (auto scroll = strip.lock()) scroll->setContentOffset({changeTitleFrame(index, stripWidth, tabs), 0});
        ui::Rect moved = frame;
        // Changes x and keeps the rest of the frame, so tab 3 puts the mark at 225.
        moved.x = kTabWidth * double(index);
        return moved;
    };
    // The strip ends at 64 + 35 = 99. On a screen 568 high the pager gets 469 and so reaches the
    // bottom edge.
    const double top = topView_->frame().maxY();
    pager_ = SwipePager::make(*this, {0, top, screen.width, screen.height - 64 - kStripHeight}, buttons, mark, lists, options);
}

// ---- One category's list

void QHReadCategoryListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    // The parameters have to be complete before loadNewTableData starts the first load. The
    // reading mode is read here once, when the list loads.
    dictionary_ = currentUser()->mustParameters();
    dictionary_["a_less"] = QHReadV5Factory::readModel();
    dictionary_["type_id"] = type_id;
    dictionary_["ac_id"] = ac_id;
    const auto screen = ui::Screen::size();
    // Leaves one point free at the top; that point and the table together fill the page's height.
    buildOlderTable({0, 1, screen.width, screen.height - 64 - kStripHeight - 1});
    loadNewTableData();
}

void QHReadCategoryListViewController::shareItem() {
    auto alert = std::make_shared<ui::AlertView>("提示", "分享", std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
    alert->show();
}
