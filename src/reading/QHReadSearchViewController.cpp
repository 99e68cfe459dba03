/*
 * Runs a keyword search and shows its rows in a paged table below a search bar; with searchType 0
 * a panel of hot keywords stands there first. The search button, the return key and the keyword
 * tags lead to startSearch, which refreshes list_, and list_ calls back into loadListData with the
 * page to fetch. Each load carries the generation it started under, so listAnswered and listFailed
 * can drop an answer that a newer load has overtaken. Those two keep readCount_ and refused_, from
 * which the table header is chosen. searchType and searchKeyWord must be set before the view
 * loads, because viewDidLoad picks the title and the first action from them.
 */
#include "reading/QHReadSearchViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "consult/QHClientConsultCell.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "reading/QHImgVideoCell.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// The search bar starts at this y. It is 44 high, so the table begins one point below it, at 109.
constexpr double kBarBottom = 64;
// The panel's dividing line starts at y 40 and is 0.5 thick; both keyword layouts count their rows
// from here.
constexpr double kLineBottom = 40.5;

ui::Color grey(int value) { return UIColor::colorWithRedi(value, value, value); }

// Shared by the panel title, the two-column keywords and the table headers. The background is
// clear, so a caller that wants a filled label must set its colour afterwards.
std::shared_ptr<ui::Label> headerLabel(const ui::Rect& frame, const std::string& text, double size, int shade) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(UIFont::regular(size));
    label->setTextColor(grey(shade));
    label->setText(text);
    return label;
}

}  // namespace

// Handlers and request callbacks capture this instead of a shared pointer, so a button or a
// pending request does not keep the page alive. It relies on shared_from_this, so the page must
// already be owned by a shared_ptr.
std::weak_ptr<QHReadSearchViewController> QHReadSearchViewController::weakSelf() {
    return std::static_pointer_cast<QHReadSearchViewController>(shared_from_this());
}

// A value that does not convert falls back to 0 or to empty text, and an unknown key is ignored.
void QHReadSearchViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "searchType") searchType = json_convert::toInt32(value).value_or(0);
    else if (key == "searchKeyWord") searchKeyWord = json_convert::toText(value).value_or("");
}

void QHReadSearchViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The same parameters go with the hot-keyword request and with the searches; loadListData
    // writes its page and keyword into them.
    dic_ = currentUser()->mustParameters();
    buildSearchBar();

    const auto screen = ui::Screen::size();
    // On a screen 667 high this gives 667 - 64 - 45 = 558, and 109 + 558 ends exactly at the
    // bottom edge.
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 109, screen.width, screen.height - 64 - 45},
                                                 ui::TableViewStyle::Grouped);
    auto self = std::static_pointer_cast<QHReadSearchViewController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    // Results are measured as they come on screen (questions with their text run to about this).
    tableView_->setEstimatedRowHeight(150);
    // Stays hidden until showResults, so that the hot keywords can use the space first.
    tableView_->setHidden(true);
    view()->addSubview(tableView_);
    addRefreshControls();

    // Kind 0 waits for the person to search, while kinds 1 and 2 search at once.
    switch (searchType) {
    case 0:
        setTitleString("微阅读搜索");
        loadHotKeywords();
        break;
    case 1:
    case 2:
        setTitleString(searchType == 1 ? "微阅读搜索" : "客户咨询搜索");
        // The keyword has to be in the field before startSearch, because loadListData reads the
        // field and not searchKeyWord.
        searchTextField_->setText(searchKeyWord);
        showResults();
        if (searchType == 2) tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        startSearch();
        break;
    default: break;
    }
}

void QHReadSearchViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Puts back the delegate that viewWillDisappear took away. Without it the table would have no
    // row heights, headers or taps from this page after coming back from a pushed screen.
    if (tableView_) tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weakSelf().lock()));
}

void QHReadSearchViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    // Only the delegate is detached while the page is away; the data source stays, so the rows
    // remain available.
    if (tableView_) tableView_->setDelegate({});
}

void QHReadSearchViewController::buildSearchBar() {
    const double width = ui::Screen::size().width;
    searchView_ = std::make_shared<ui::View>(ui::Rect{0, kBarBottom, width, 44});
    searchView_->setBackgroundColor(ui::Color::white());
    view()->addSubview(searchView_);

    // The field and the button share the width: at 375 the field spans 10 to 305 and the button
    // 315 to 365, which leaves 10 points between them and at the right edge.
    searchTextField_ = std::make_shared<ui::TextField>(ui::Rect{10, 7, width - 80, 30});
    searchTextField_->setBackgroundColor(grey(245));
    searchTextField_->setCornerRadius(5);
    searchTextField_->setBorderWidth(0.5);
    searchTextField_->setBorderColor(grey(229));
    searchTextField_->setFont(UIFont::regular(14));
    searchTextField_->setPlaceholder("请输入关键字");
    searchTextField_->clearButtonMode = ui::TextFieldViewMode::Always;
    searchTextField_->returnKeyType = ui::ReturnKeyType::Search;
    searchTextField_->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(weakSelf().lock());
    auto left = std::make_shared<ui::View>(ui::Rect{0, 0, 30, 30});
    left->setBackgroundColor(ui::Color::clear());
    auto glass = std::make_shared<ui::ImageView>(render::Image::named("common_searchTextFiled"));
    auto glassFrame = glass->frame();
    // Centres the picture at its own size in the 30 by 30 box; one 14 points wide would start at x
    // 8.
    glass->setFrame({(30 - glassFrame.width) / 2, (30 - glassFrame.height) / 2, glassFrame.width, glassFrame.height});
    left->addSubview(glass);
    searchTextField_->setLeftView(left);
    searchTextField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    searchView_->addSubview(searchTextField_);

    auto button = std::make_shared<ui::Button>(ui::Rect{width - 60, 7, 50, 30});
    button->setTitle(std::string("搜索"));
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(UIFont::regular(14));
    button->setBackgroundColor(UIColor::colorWithRedi(28, 137, 206));
    button->setCornerRadius(5);
    // The page owns the bar, the bar its button and the button this handler, so a strong pointer
    // here would close a circle and the page would never be freed.
    auto weak = weakSelf();
    button->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->searchAction(); }, ui::TouchUpInside);
    searchView_->addSubview(button);
}

// ---- Hot keywords

void QHReadSearchViewController::loadHotKeywords() {
    auto weak = weakSelf();
    reading::requestHotKeywords(*this, dic_, [weak](std::vector<std::string> words) {
        // The answer may come after the page has gone; then there is nothing left to fill.
        auto self = weak.lock();
        if (!self) return;
        self->hotTagArray_ = std::move(words);
        self->refreshTagView();
    });
}

// `running` is the x where the next tag would start, 15 points after the last one. With both
// widths 375 and tags 60 wide, the tags land at 15, 90, 165 and 240; a fifth at 315 would need 315
// + 60 + 15 = 390, so it is left for the next row.
void QHReadSearchViewController::caculteLayout(std::vector<OTagEntity>& entities, double y, double pageWidth,
                                               double screenWidth, std::vector<OTagEntity>& placed) {
    const size_t take = std::min<size_t>(5, entities.size());
    size_t count = 0;
    double running = 15;
    for (size_t i = 0; i < take; ++i) {
        OTagEntity& entity = entities[i];
        // tagButton takes the same 20 points off; the two must stay equal or the buttons would
        // overlap or drift from the places computed here.
        const double w = entity.bestWidth() - 20;
        const double x = running;
        // The first tag is placed without a width test. So a call with tags left always removes at
        // least one, which is what lets the loop in layoutTags end even for a keyword wider than
        // the screen.
        if (i == 0) {
            entity.x = 15;
            running = 15 + w + 15;
        } else if (x + w + 30 < pageWidth) {
            entity.x = x;
            running = x + w + 15;
        } else if (x + w + 15 < screenWidth) {
            // The tag misses the 30-point margin but still fits with 15, so it is placed and
            // closes the row. With both widths 375, x 240 and w 110: 240 + 110 + 30 = 380 fails,
            // while 240 + 110 + 15 = 365 passes.
            entity.x = x;
            entity.y = y;
            ++count;
            break;
        } else {
            break;
        }
        entity.y = y;
        ++count;
    }
    // The tags are copied out before they are erased, and `count` covers just those given an x and
    // y in this call.
    placed.insert(placed.end(), entities.begin(), entities.begin() + static_cast<std::ptrdiff_t>(count));
    entities.erase(entities.begin(), entities.begin() + static_cast<std::ptrdiff_t>(count));
}

// The result keeps the order of `words` and leaves none out, so position i in it is also position
// i in `words`. refreshTagView depends on that when it gives i to tagClick.
std::vector<OTagEntity> QHReadSearchViewController::layoutTags(const std::vector<std::string>& words, double pageWidth,
                                                              double screenWidth) {
    std::vector<OTagEntity> working;
    for (const auto& word : words) {
        OTagEntity entity;
        entity.tagName = word;
        entity.font = UIFont::regular(13);
        working.push_back(entity);
    }
    std::vector<OTagEntity> placed;
    double y = 10;
    while (!working.empty()) {
        caculteLayout(working, y, pageWidth, screenWidth, placed);
        // A button is 30 high, so 45 leaves 15 points between rows: y runs 10, 55, 100.
        y += 45;
    }
    return placed;
}

// `entity` must have been through the layout first, since its x and y are used as they are.
std::shared_ptr<ui::Button> QHReadSearchViewController::tagButton(const OTagEntity& entity, double top) {
    auto button = std::make_shared<ui::Button>(ui::Rect{entity.x, top + entity.y, entity.bestWidth() - 20, 30});
    button->setBackgroundColor(ui::Color::white());
    button->setTitle(entity.tagName);
    button->setTitleColor(UIColor::colorWithHexString("565656"));
    button->titleLabel()->setFont(entity.font);
    button->setBorderWidth(0.5);
    button->setBorderColor(UIColor::colorWithHexString("e5e5e5"));
    button->setCornerRadius(3);
    button->setClipsToBounds(true);
    return button;
}

// The old panel leaves the view first, so repeated calls do not stack panels. searchView_ must
// exist, as the panel hangs 10 points below it; the height of 200 is provisional and both callers
// replace it once their keywords are placed.
void QHReadSearchViewController::makeTagPanel() {
    const double width = ui::Screen::size().width;
    if (tagView_) tagView_->removeFromSuperview();
    tagView_ = std::make_shared<ui::View>(ui::Rect{10, searchView_->frame().maxY() + 10, width - 20, 200});
    tagView_->setBackgroundColor(ui::Color::white());
    tagView_->setBorderWidth(0.5);
    tagView_->setBorderColor(grey(229));
    tagView_->setCornerRadius(5);
    tagView_->setClipsToBounds(true);
    view()->addSubview(tagView_);
    tagView_->addSubview(headerLabel({10, 10, 200, 20}, "热门搜索", 12, 102));
    auto line = std::make_shared<ui::View>(ui::Rect{10, 40, width - 40, 0.5});
    line->setBackgroundColor(grey(229));
    tagView_->addSubview(line);
}

void QHReadSearchViewController::refreshTagView() {
    const double width = ui::Screen::size().width;
    makeTagPanel();
    const std::vector<OTagEntity> placed = layoutTags(hotTagArray_, view()->frame().width, width);
    auto weak = weakSelf();
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto& entity = placed[i];
        // Layout rows count from the dividing line, so the first row, at y 10, ends up at 50.5 in
        // the panel.
        auto button = tagButton(entity, kLineBottom);
        button->setTag(int64_t(i));
        button->addTarget([weak, i](ui::Control&) { if (auto s = weak.lock()) s->tagClick(i); }, ui::TouchUpInside);
        tagView_->addSubview(button);
    }
    auto frame = tagView_->frame();
    // The last tag is on the lowest row, so it decides the height: with two rows its y is 55 and
    // the panel is 40.5 + 55 + 30 + 15 = 140.5 high. With no keywords the height is 0, and because
    // the panel clips its contents the title and line vanish too.
    frame.height = placed.empty() ? 0 : kLineBottom + placed.back().y + 30 + 15;
    tagView_->setFrame(frame);
}

void QHReadSearchViewController::inittagView() {
    makeTagPanel();
    // The 60 points taken off are the panel's outer margins (20), its inner margins (20) and the
    // gap between the columns (20). A width of 375 gives columns of 157.5.
    const double column = (ui::Screen::size().width - 60) / 2;
    auto weak = weakSelf();
    double bottom = 0;
    for (size_t i = 0; i < hotTagArray_.size(); ++i) {
        // Even indexes go left and odd ones right, two to a row. Index 3 falls in the right column
        // of the second row, at y 40.5 + 10 + 45 = 95.5.
        const ui::Rect frame{i % 2 == 0 ? 10 : 10 + column + 20, kLineBottom + 10 + double(i / 2) * 45, column, 35};
        tagView_->addSubview(headerLabel(frame, hotTagArray_[i], 14, 51));
        // Added after its label and with the same frame, so it lies on top and receives the tap.
        auto button = std::make_shared<ui::Button>(frame);
        button->setBackgroundColor(ui::Color::clear());
        button->setTag(int64_t(i));
        button->addTarget([weak, i](ui::Control&) { if (auto s = weak.lock()) s->tagClick(i); }, ui::TouchUpInside);
        tagView_->addSubview(button);
        bottom = frame.maxY();
    }
    // Like the rows of tags, no keywords show no panel.
    auto frame = tagView_->frame();
    frame.height = hotTagArray_.empty() ? 0 : bottom + 10;
    tagView_->setFrame(frame);
}

// ---- Searching

bool QHReadSearchViewController::textFieldShouldReturn(ui::TextField&) {
    // Closes the keyboard before the search, because searchAction returns early on an empty field
    // without doing so.
    view()->endEditing(true);
    searchAction();
    return true;
}

void QHReadSearchViewController::showResults() {
    // tagView_ is null until a panel has been built, and viewDidLoad asks for keywords only for
    // kind 0.
    if (tagView_) tagView_->setHidden(true);
    tableView_->setHidden(false);
}

void QHReadSearchViewController::searchAction() {
    const std::string text = searchTextField_->text();
    if (!notEmpty(text)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请输入关键字"), 2.0, view());
        return;
    }
    view()->endEditing(true);
    showResults();
    // The check comes after showResults, so repeating an answered keyword still brings its rows
    // into view without another request.
    if (answeredKeyword_ && *answeredKeyword_ == text) return;
    startSearch();
}

void QHReadSearchViewController::tagClick(size_t index) {
    // The index was fixed when the button was made, so it is checked against the keywords held
    // now.
    if (index >= hotTagArray_.size()) return;
    view()->endEditing(true);
    showResults();
    // The text goes into the field first, since the load takes its keyword from there. Unlike
    // searchAction, a tag sends its search even when that keyword was the last one answered.
    searchTextField_->setText(hotTagArray_[index]);
    startSearch();
}

void QHReadSearchViewController::startSearch() {
    // The refresh supersedes a load under way (its answer is dropped); the rows shown stay until
    // the new answer replaces them.
    if (!tableView_->refreshHeader()) addRefreshControls();
    list_.refresh();
}

void QHReadSearchViewController::loadNewTableData() { list_.refresh(); }

void QHReadSearchViewController::loadMoreTableData() { list_.loadMore(); }

void QHReadSearchViewController::addRefreshControls() {
    tableView_->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    tableView_->setRefreshFooter(ui::RefreshFooter::make({}));
    // list_ is a member and keeps this loader, so a strong pointer would make the page own itself.
    auto weak = weakSelf();
    list_.attach(tableView_, [weak](int64_t page) {
        if (auto self = weak.lock()) self->loadListData(page);
    });
}

// A null refresh header is also the mark by which startSearch and listAnswered see that the
// controls must be built again.
void QHReadSearchViewController::removeRefreshControls() {
    tableView_->setRefreshHeader(nullptr);
    tableView_->setRefreshFooter(nullptr);
}

void QHReadSearchViewController::loadListData(int64_t page) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // Copied into the success callback, so listAnswered records the text that was really sent even
    // if the field has changed meanwhile.
    const std::string keyword = searchTextField_->text();
    dic_["page"] = page;
    dic_["keyword"] = keyword;
    // Taken when the request starts; the callbacks hand it back so that the answer can be matched
    // to its own load.
    const auto load = list_.generation();
    auto weak = weakSelf();
    auto done = [weak, load, keyword](bool, const api::Message&, const Json& data, int64_t count) {
        if (auto self = weak.lock()) self->listAnswered(load, data, count, keyword);
    };
    auto fail = [weak, load, page](bool shown, const api::Message& message) {
        if (auto self = weak.lock()) self->listFailed(load, page, shown, message);
    };
    // The kinds differ only in the request they call; parameters and callbacks are the same.
    switch (searchType) {
    case 0: track(HTTPManager::getMicroReadingSearch(dic_, done, fail)); break;
    case 1: track(HTTPManager::MyMrfavq(dic_, done, fail)); break;
    case 2: track(HTTPManager::rww_myfavq(dic_, done, fail)); break;
    default: list_.fail(load); break;
    }
}

void QHReadSearchViewController::listAnswered(PagedList::Generation load, const Json& data, int64_t count,
                                              const std::string& keyword) {
    // An answer to a search the user has since replaced is dropped.
    if (!list_.isCurrent(load)) return;
    // Reached only by the current load, so a late answer cannot take down the loading sign of the
    // search that replaced it.
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    readCount_ = count;
    refused_ = false;
    answeredKeyword_ = keyword;
    // The records, count and flags must all be set before reloadData, because the rows and the
    // header are built from them.
    list_.finish(load, data, count);
    tableView_->reloadData();
    if (searchType == 0) {
        // Without matches the rows are the server's recommendations: nothing to refresh or page.
        if (count == 0) removeRefreshControls();
        else if (!tableView_->refreshHeader()) {
            addRefreshControls();
            // This footer did not exist when list_.finish ran, so whether it shows is set here
            // from what list_ now knows.
            if (auto& footer = tableView_->refreshFooter()) footer->setHidden(!list_.hasMore());
        }
    }
}

void QHReadSearchViewController::listFailed(PagedList::Generation load, int64_t page, bool shown,
                                            const std::optional<std::string>& message) {
    // As with answers, a failure of an overtaken load changes nothing on the page.
    if (!list_.isCurrent(load)) return;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    // A search the server refused (these endpoints keep their refusals quiet) found nothing for
    // its keyword: the last keyword's rows and count must not stand under it. The person reads
    // the server's word; the same keyword may go again.
    if (!shown && page == 1) {
        // Finishing with an empty array and a count of 0 clears the rows. Only page 1 comes here:
        // a failure on page 3 takes the other branch, which leaves readCount_ and answeredKeyword_
        // as they were.
        list_.finish(load, Json::array(), 0);
        readCount_ = 0;
        refused_ = true;
        answeredKeyword_.reset();
        tableView_->reloadData();
    } else {
        list_.fail(load);
    }
    if (shown || notEmpty(message)) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, view());
}

// ---- The list

int64_t QHReadSearchViewController::numberOfRows(ui::TableView&, int64_t) {
    return int64_t(list_.records().size());
}

ui::TableViewCellPtr QHReadSearchViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The index is not checked, so the table has to be reloaded whenever the records are replaced,
    // as listAnswered and listFailed do.
    const Json& record = list_.records()[size_t(indexPath.row)];
    if (searchType == 2) {
        auto row = std::dynamic_pointer_cast<QHClientConsultCell>(tableView.dequeueReusableCell("QHClientConsultCell"));
        if (!row) row = std::make_shared<QHClientConsultCell>(ui::TableViewCellStyle::Default, "QHClientConsultCell");
        row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // A reused cell still holds another row's record, so both the record and the keyword are
        // set before updateData.
        row->dictionary = record;
        // This is the keyword last put into a request, not the text now being typed.
        row->keyword = strValue(dic_, "keyword", "");
        row->updateData();
        return row;
    }
    return QHImgVideoCell::rowFor(tableView, record);
}

double QHReadSearchViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    if (searchType == 2) return QHClientConsultCell::cellForHeight(list_.records()[size_t(indexPath.row)]);
    return QHImgVideoCell::cellForHeight();
}

double QHReadSearchViewController::heightForHeader(ui::TableView&, int64_t) {
    if (refused_) return 0.01;  // a refused search shows no count and recommends nothing
    // These heights must match the views from viewForHeader: 10 + 35 for the count, and 10 + 35 +
    // 10 + 35 for the note with the recommendation title.
    return readCount_ != 0 ? 45 : 90;
}

double QHReadSearchViewController::heightForFooter(ui::TableView&, int64_t) { return 0.01; }

ui::ViewPtr QHReadSearchViewController::viewForHeader(ui::TableView&, int64_t) {
    if (refused_) return nullptr;
    const double width = ui::Screen::size().width;
    // A count of 12 reads "共有12条相关资讯" on a white strip that starts 10 points down, leaving a gap
    // above it.
    if (readCount_ != 0) {
        auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, 45});
        header->setBackgroundColor(ui::Color::clear());
        auto strip = std::make_shared<ui::View>(ui::Rect{0, 10, width, 35});
        strip->setBackgroundColor(ui::Color::white());
        header->addSubview(strip);
        header->addSubview(headerLabel({10, 10, 200, 35}, "共有" + std::to_string(readCount_) + "条相关资讯", 13, 51));
        return header;
    }
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, 90});
    header->setBackgroundColor(ui::Color::clear());
    auto none = headerLabel({10, 10, width - 20, 35}, "没有找到您想要的内容,为您精心挑选了以下内容", 12, 153);
    // Has to follow headerLabel, which makes the background clear.
    none->setBackgroundColor(ui::Color::white());
    none->setTextAlignment(ui::TextAlignment::Center);
    none->setCornerRadius(5);
    none->setClipsToBounds(true);
    header->addSubview(none);
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 55, width, 35});
    strip->setBackgroundColor(ui::Color::white());
    header->addSubview(strip);
    header->addSubview(headerLabel({10, 55, 200, 35}, "为您推荐", 12, 153));
    return header;
}

void QHReadSearchViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& records = list_.records();
    if (size_t(indexPath.row) >= records.size()) return;
    // A copy, so opening the next screen does not depend on list_ keeping its records.
    const Json record = records[size_t(indexPath.row)];
    if (searchType == 2) {
        reading::pushScreen(*this, "QHClientConsultDetailViewController", Json{{"qid", longValue(record, "q_id")}});
        return;
    }
    const std::string articleId = strValue(record, "a_id", "");
    // The same a_id is used twice: as text to build the page address and as a number for the
    // reader.
    reading::pushArticleReader(*this, reading::articlePageAddress(articleId), longValue(record, "a_id"), record);
}

void QHReadSearchViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }
