/*
 * Builds a scrolling page from two blocks, a chart of daily visits and a grid of counts with a
 * banner under it. Each block creates its views and then sends its own request, so the two answers
 * may come in either order. The callbacks hold the page weakly and do nothing once it is gone;
 * otherwise they set their block's answered flag on success and on failure alike, and the
 * pending-content check waits for both flags. The scroll view has to exist before either block,
 * because both take their width from it and add themselves to it.
 */
#include "rewards/QHMyRankingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "rewards/QHChatLine.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

// Under the ranking page's bar (64) and its segment row (30).
constexpr double kContentTop = 94;
// The content height in viewDidLoad contains this value as part of its 370: 260 here, 10 of gap
// and the 100 the lower block adds to its tile rows. A change here has to be made there too.
constexpr double kChartBlockHeight = 260;
constexpr double kTitleHeight = 30;
constexpr double kBlockGap = 10;
// The comparison is strict, so a sum of exactly 100 still gets the second text.
constexpr int64_t kPraiseAbove = 100;


// The title takes the top 30 points of its block, inset by 10 on both sides; the chart and the
// tiles start right below it.
std::shared_ptr<ui::Label> blockTitle(const std::string& text, double blockWidth) {
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, blockWidth - 20, kTitleHeight});
    label->setText(text);
    label->setFont(UIFont::regular(15));
    label->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    return label;
}

// A tile's side: a third of the block's width.
double tileSide(double blockWidth) { return blockWidth / 3; }

}  // namespace

// The order carries meaning: an entry's index gives both its place in the grid and the value label
// that showCounts fills. Five entries make a row of three and a row of two. A sixth would still
// fit, but a seventh would open a third row, on top of the banner.
const std::vector<QHMyRankingViewController::Tile>& QHMyRankingViewController::tiles() {
    static const std::vector<Tile> all = {
        {"回答客户数", "qa_count"},   {"客户咨询数", "questioncount"}, {"微阅读分享", "share_count"},
        {"完成任务数", "complete_task"}, {"名片曝光量", "exposurecount"},
    };
    return all;
}

// Only three of the five counts decide the text; the customers' questions and the completed tasks
// are left out. Counts of 60, 30 and 10 add up to 100 and get the second text, and one more of any
// of them brings the praise.
std::string QHMyRankingViewController::verdictFor(const Json& counts) {
    // Summed wide: three counts near the integer limit must not wrap into a poor month.
    __int128 sum = 0;
    for (const char* key : {"qa_count", "share_count", "exposurecount"}) sum += longValue(counts, key);
    return sum > kPraiseAbove ? "本月成绩不错哦,继续努力,客户源源不断" : "本月有点落后了,加油吧,同行们都在奔跑";
}

void QHMyRankingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The ranking page's bar covers this page's own.
    if (navView) navView->setHidden(true);
    valueArray.clear();
    timeArray.clear();
    const auto screen = ui::Screen::size();
    // Starts at 94 and takes the rest of the screen, so its lower edge meets the bottom of the
    // screen.
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kContentTop, screen.width, screen.height - kContentTop});
    scrollView->setBackgroundColor(ui::Color::clear());
    const double t = tileSide(screen.width);
    // At a width of 375 a tile is 125 wide, so the two rows need 290 and the content is 660 high,
    // which is where the lower block ends.
    scrollView->setContentSize({screen.width, 2 * (t + 20) + 370});
    view()->addSubview(scrollView);

    std::weak_ptr<QHMyRankingViewController> weak = std::static_pointer_cast<QHMyRankingViewController>(shared_from_this());
    // Counts as settled when both requests have been answered, well or badly, or when the page is
    // gone. If a failure left its flag unset, the page would stay pending for good.
    ui::PendingContent::add(shared_from_this(), [weak] {
        auto page = weak.lock();
        return !page || (page->weekAnswered_ && page->countsAnswered_);
    });
    // These two calls don't depend on each other, as the lower block is placed from constants and
    // not from the upper block's frame, but both need the scroll view made above.
    initTopView();
    initBotView();
}

void QHMyRankingViewController::initTopView() {
    const double width = scrollView->frame().width;
    topView = std::make_shared<ui::View>(ui::Rect{0, 0, width, kChartBlockHeight});
    topView->setBackgroundColor(ui::Color::white());
    topView->addSubview(blockTitle("七日微站访问量", width));
    scrollView->addSubview(topView);

    std::weak_ptr<QHMyRankingViewController> weak = std::static_pointer_cast<QHMyRankingViewController>(shared_from_this());
    track(HTTPManager::getreadcount(
        currentUser()->mustParameters(),
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            page->weekAnswered_ = true;
            page->showWeek(data);
        },
        [weak](bool, const api::Message&) {
            // The chart block keeps its title only; nothing is said.
            if (auto page = weak.lock()) page->weekAnswered_ = true;
        }));
}

// Replaces the whole chart with each call: the lists are emptied first, so a second answer can't
// append its days to the earlier ones, and the old chart view is taken out before a new one goes
// in.
void QHMyRankingViewController::showWeek(const Json& week) {
    valueArray.clear();
    timeArray.clear();
    // A day entry without its count or date stays in place as 0 and an empty date, so the days
    // keep their order and the two lists their common length.
    for (const auto& day : arrayValue(week, "weekdata")) {
        valueArray.push_back(strValue(day, "standview", ""));
        timeArray.push_back(strValue(day, "date", ""));
    }
    if (chatLine) chatLine->removeFromSuperview();
    const double width = topView->frame().width;
    // The chart fills the block under the title, 230 points high. An empty day list still produces
    // a chart, given two empty lists.
    chatLine = std::make_shared<QHChatLine>(
        ui::Rect{10, kTitleHeight, width - 20, topView->frame().height - kTitleHeight});
    chatLine->setValueArray(valueArray);
    chatLine->setTimeArray(timeArray);
    topView->addSubview(chatLine);
}

void QHMyRankingViewController::initBotView() {
    const double width = scrollView->frame().width;
    const double t = tileSide(width);
    // The 100 beyond the tile rows is 30 for the title, a gap of 15, the banner's 30 and 25 left
    // under it.
    botView = std::make_shared<ui::View>(ui::Rect{0, kChartBlockHeight + kBlockGap, width, 2 * (t + 20) + 100});
    botView->setBackgroundColor(ui::Color::white());
    botView->addSubview(blockTitle("其他数据", width));

    valueLabels.clear();
    const auto& all = tiles();
    for (size_t i = 0; i < all.size(); ++i) {
        // The fifth tile has i = 4: column 1 and row 1, the middle of the second row. The row is
        // divided as an integer before it becomes a double; a fractional row would push tiles down
        // within their line.
        const double x = t * double(i % 3);
        const double y = kTitleHeight + (t + 20) * double(i / 3);
        auto tile = std::make_shared<ui::View>(ui::Rect{x, y, t, t + 20});
        auto badge = std::make_shared<ui::Button>(ui::Rect{0, 0, t, t});
        badge->setImage(render::Image::named("mine_rank_six"));
        tile->addSubview(badge);
        auto value = std::make_shared<ui::Label>(badge->bounds());
        value->setFont(UIFont::regular(12));
        value->setTextColor(ui::Color::white());
        value->setTextAlignment(ui::TextAlignment::Center);
        badge->addSubview(value);
        valueLabels.push_back(value);
        auto caption = std::make_shared<ui::Label>(ui::Rect{0, t, t, 20});
        caption->setText(all[i].caption);
        caption->setFont(UIFont::regular(15));
        caption->setTextColor(ui::Color::black());
        caption->setTextAlignment(ui::TextAlignment::Center);
        tile->addSubview(caption);
        botView->addSubview(tile);
    }

    verdictLabel = std::make_shared<ui::Label>(
        ui::Rect{(ui::Screen::size().width - 290) / 2, 2 * (t + 20) + 45, 290, 30});
    verdictLabel->setBackgroundColor(UIColor::orange());
    verdictLabel->setTextColor(ui::Color::white());
    verdictLabel->setFont(UIFont::regular(15));
    verdictLabel->setTextAlignment(ui::TextAlignment::Center);
    // Half the banner's height of 30, which rounds its ends fully.
    verdictLabel->setCornerRadius(15);
    verdictLabel->setClipsToBounds(true);
    botView->addSubview(verdictLabel);
    scrollView->addSubview(botView);

    Json parameters = currentUser()->mustParameters();
    parameters["action"] = "mylist";
    std::weak_ptr<QHMyRankingViewController> weak = std::static_pointer_cast<QHMyRankingViewController>(shared_from_this());
    // Sent last because showCounts writes to the value labels and the banner, which must be in
    // place by then.
    track(HTTPManager::exhibition_industry_my(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            page->countsAnswered_ = true;
            page->showCounts(data);
        },
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            page->countsAnswered_ = true;
            if (shown) page->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
        }));
}

// Fills the labels by index from the same table that created them. The loop stops at the shorter
// of the two lists, so it can't run past the labels.
void QHMyRankingViewController::showCounts(const Json& counts) {
    const auto& all = tiles();
    for (size_t i = 0; i < all.size() && i < valueLabels.size(); ++i)
        valueLabels[i]->setText(strValue(counts, all[i].key, ""));
    verdictLabel->setText(verdictFor(counts));
}
