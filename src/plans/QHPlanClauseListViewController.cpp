/*
 * Lets the agent pick clauses for a proposal: main clauses are section headers, and riders are the
 * rows beneath them. loadClauseListByCompanyId fetches a company's lists and applyClauseList
 * stores them, with one open or closed flag per section. Taps on headers, rows and select buttons
 * change selectClauses, and the ticks are drawn from it by comparing whole records. nextBtnClick
 * hands the selection and the request parameters to the edit form, and updateSelectClauseWith can
 * replace the selection from outside. A company picked on the company screen reloads the list in
 * the current sort order.
 */
#include "plans/QHPlanClauseListViewController.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanClauseCell.h"
#include "plans/QHPlanEditClauseViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"
#include "foundation/QHHelper.h"

namespace {

constexpr double kSortBarHeight = 35;
constexpr double kHeaderHeight = 50;
// Bases for button tags: the handler subtracts its own base to get back the sort type or the
// section, so 102 means sort type 2 and 1003 means the select button of section 3.
constexpr int64_t kSortTag = 100;
constexpr int64_t kHeaderTapTag = 10000;
constexpr int64_t kHeaderSelectTag = 1000;

}  // namespace

std::string QHPlanClauseListViewController::getHEXColorStringBy(const std::string& category) {
    return QHPlanClauseCell::getHEXColorStringBy(category);
}

// Returns the refusal text, or nothing when the person may take the clause. Both bounds are
// inclusive: with 18 and 60, the ages 18 and 60 pass while 17 and 61 are refused.
std::optional<std::string> QHPlanClauseListViewController::ageRefusal(const Json& person, const Json& clause) {
    const int32_t age = json_convert::leadingInt32(plans::textOf(person, "age"));
    const int32_t minAge = intValue(clause, "minage");
    const int32_t maxAge = intValue(clause, "maxage");
    // A zero bound sets no limit on its side ("18 and over" is minage 18, maxage 0).
    const bool tooYoung = minAge != 0 && age < minAge;
    const bool tooOld = maxAge != 0 && age > maxAge;
    if (!tooYoung && !tooOld) return std::nullopt;
    // Room to spare: in UTF-8 the fixed text takes 36 bytes and the two numbers with the tilde at
    // most 23, so 60 with the terminator.
    char text[128];
    std::snprintf(text, sizeof text, "该条款适于年龄在%d~%d的投保人", minAge, maxAge);
    return std::string(text);
}

// These values are read when the view loads or later, so they must be set before the screen is
// shown. A company that is not a number becomes 0, which stands for the user's own company; a
// person that is not an object is ignored and the old value stays.
void QHPlanClauseListViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "companyID") companyID = json_convert::toInt64(value).value_or(0);
    else if (key == "planPersonDict" && value.is_object()) planPersonDict = value;
    else if (key == "useForType") useForType = json_convert::toInt64(value).value_or(0);
    else if (key == "myUrl") myUrl = json_convert::toText(value).value_or("");
}

void QHPlanClauseListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择条款");
    setNavigationBarRightButtonTitle("其他公司");
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHPlanClauseListViewController>(shared_from_this());

    auto sortBar = std::make_shared<ui::View>(ui::Rect{0, 64, screen.width, kSortBarHeight});
    sortBar->setBackgroundColor(ui::Color::white());
    const char* titles[] = {"按热门排序", "按类别排序", "按上架时间排序"};
    const double third = screen.width / 3;
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{third * i, 0, third, kSortBarHeight});
        button->setTag(kSortTag + i);
        button->setTitle(titles[i]);
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setTitleColor(ui::Color::black());
        button->setTitleColor(UIColor::blue(), ui::ControlStateSelected);
        // The first button starts selected, matching the sort type 0 that the first load asks for.
        button->setSelected(i == 0);
        plans::onTap(button, self, [](ui::ViewController& page, ui::Button& sender) {
            static_cast<QHPlanClauseListViewController&>(page).buttonClick(sender);
        });
        sortBar->addSubview(button);
        buttonArray.push_back(button);
    }
    sortLine_ = std::make_shared<ui::View>(ui::Rect{0, kSortBarHeight - 2, third, 2});
    sortLine_->setTag(1000);
    sortLine_->setBackgroundColor(UIColor::blue());
    sortBar->addSubview(sortLine_);
    view()->addSubview(sortBar);

    const double tableTop = sortBar->frame().maxY();
    // The table fills the space between the sort bar and the 60-point bottom bar: its top is 64 +
    // 35 = 99, so on a height of 568 it is 409 high.
    table = std::make_shared<ui::TableView>(ui::Rect{0, tableTop, screen.width, screen.height - 60 - tableTop},
                                            ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(ui::Color::clear());
    // Every section open lists thousands of rows, all of one height: only those shown are asked.
    table->setEstimatedRowHeight(QHPlanClauseCell::cellForHeight());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 60});
    footer->setBackgroundColor(ui::Color::clear());
    auto missing = std::make_shared<ui::Button>(ui::Rect{10, 5, screen.width - 20, 40});
    missing->setTitle("缺失产品?反馈给我们奖红包");
    missing->titleLabel()->setFont(UIFont::regular(15));
    missing->setBackgroundImage(UIImage::stretchImage("toolBox_noProduct"));
    plans::onTap(missing, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHPlanClauseListViewController&>(page).noBtnClick();
    });
    footer->addSubview(missing);
    table->setTableFooterView(footer);
    view()->addSubview(table);

    auto bar = plans::bottomBar(60);
    auto next = plans::blueButton({10, 10, screen.width - 20, 40}, "下一步");
    plans::onTap(next, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHPlanClauseListViewController&>(page).nextBtnClick();
    });
    bar->addSubview(next);
    view()->addSubview(bar);

    // Without a company from the opener the user's own is loaded, and its name replaces the button
    // title when there is one. companyID itself stays 0, so shownCompany keeps falling back to the
    // user.
    if (companyID != 0) {
        loadClauseListByCompanyId(companyID, 0);
    } else {
        auto user = currentUser();
        loadClauseListByCompanyId(user->companyid, 0);
        if (notEmpty(user->company)) setNavigationBarRightButtonTitle(user->company);
    }
}

int64_t QHPlanClauseListViewController::shownCompany() const {
    return companyID != 0 ? companyID : currentUser()->companyid;
}

// Also runs on a change of sort order or company. The parameters are rebuilt from the user's set
// on each call and kept, because nextBtnClick passes them on to the form. On failure the message
// is shown and the lists already loaded stay as they were.
void QHPlanClauseListViewController::loadClauseListByCompanyId(int64_t companyId, int64_t sortType) {
    // The chain's keys travel in this screen's own copy of the user's set, never in the set.
    chainParameters = currentUser()->mustParameters();
    chainParameters["type"] = sortType;
    chainParameters["companyId"] = companyId;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载"), view());
    // The callbacks hold the screen weakly, so an answer that arrives after it is gone is dropped.
    std::weak_ptr<QHPlanClauseListViewController> weak =
        std::static_pointer_cast<QHPlanClauseListViewController>(shared_from_this());
    track(HTTPManager::getClauses911(
        chainParameters,
        [weak](bool, const api::Message&, Json data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->applyClauseList(std::move(data));
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        }));
}

// Takes over the main clauses and the riders shared by all sections. selectClauses is left alone,
// so choices made under another sort order or company survive the reload.
void QHPlanClauseListViewController::applyClauseList(Json data) {
    // Moves the array out of the answer instead of copying it, which is fine because data belongs
    // to this call. A missing key, or a value of another type, gives an empty list.
    auto take = [&data](const char* key) {
        if (!data.is_object()) return Json::array();
        auto found = data.find(key);
        return found != data.end() && found->is_array() ? std::move(*found) : Json::array();
    };
    dataArray = take("zhuxian_list");
    riderArray = take("fujiaxian_list");
    // Must have the same length as dataArray, since both are indexed by section; every section
    // starts closed.
    statusSectionArr.assign(dataArray.size(), "0");
    if (table) table->reloadData();
}

// The riders tied to one main clause, or an empty array when there are none or the section is out
// of range. The reference points into dataArray, so it must not be kept across applyClauseList.
const Json& QHPlanClauseListViewController::boundRiders(int64_t section) const {
    static const Json none = Json::array();
    if (section < 0 || section >= static_cast<int64_t>(dataArray.size()) || !dataArray[section].is_object()) return none;
    auto found = dataArray[section].find("bind");
    return found != dataArray[section].end() && found->is_array() ? *found : none;
}

// Counts the rows of a section as if it were open: 2 bound riders and 5 shared ones make 7.
// numberOfRows is the one that turns a closed section into 0.
int64_t QHPlanClauseListViewController::rowCount(int64_t section) const {
    if (section < 0 || section >= static_cast<int64_t>(dataArray.size())) return 0;
    return static_cast<int64_t>(boundRiders(section).size() + riderArray.size());
}

// Bound riders come first, then the shared ones: with 2 bound, row 1 is bound[1] and row 3 is
// riderArray[1]. Outside the range the result is a null record. Like boundRiders, it returns a
// reference into the loaded lists.
const Json& QHPlanClauseListViewController::rowAt(int64_t section, int64_t row) const {
    static const Json none;
    const Json& bound = boundRiders(section);
    if (row < 0 || row >= rowCount(section)) return none;
    if (row < static_cast<int64_t>(bound.size())) return bound[row];
    return riderArray[row - bound.size()];
}

// Works as a radio group: all buttons are cleared before the tapped one is set. The sort type is
// remembered so that a later change of company keeps it.
void QHPlanClauseListViewController::buttonClick(ui::Button& sender) {
    for (const auto& button : buttonArray) button->setSelected(false);
    sender.setSelected(true);
    type = sender.tag() - kSortTag;
    // The line is a third of the screen wide, so type 2 moves it to 250 on a width of 375.
    const double x = type * ui::Screen::size().width / 3;
    std::weak_ptr<ui::View> line = sortLine_;
    ui::animate(0.3, [line, x] {
        if (auto shown = line.lock()) {
            auto frame = shown->frame();
            frame.x = x;
            shown->setFrame(frame);
        }
    });
    loadClauseListByCompanyId(shownCompany(), type);
}

// Compares the whole record rather than an id, so after a reload a clause shows as chosen only if
// all of its fields are still the same.
bool QHPlanClauseListViewController::isSelected(const Json& clause) const {
    for (const auto& chosen : selectClauses)
        if (chosen == clause) return true;
    return false;
}

void QHPlanClauseListViewController::addClause(const Json& clause) { selectClauses.push_back(clause); }

// Rebuilds the list without any entry equal to the record; the others keep their order, and an
// absent record changes nothing.
void QHPlanClauseListViewController::removeClause(const Json& clause) {
    Json kept = Json::array();
    for (const auto& chosen : selectClauses)
        if (chosen != clause) kept.push_back(chosen);
    selectClauses = std::move(kept);
}

// Bound is a matter of the section: the same record can be tied to one main clause and be a free
// rider under another.
bool QHPlanClauseListViewController::isBoundRider(int64_t section, const Json& record) const {
    for (const auto& bound : boundRiders(section))
        if (bound == record) return true;
    return false;
}

// Tests the clause against the insured person and shows the refusal itself, so callers only have
// to stop on false.
bool QHPlanClauseListViewController::passesAgeTest(const Json& clause) {
    auto refusal = ageRefusal(planPersonDict, clause);
    if (!refusal) return true;
    HdMsgBox::sharedInstance()->showHUDTextOnly(*refusal, 1.5, view());
    return false;
}

// Flips the section between open ("1") and closed ("0"); the reload then asks numberOfRows again.
// The selection is not touched.
void QHPlanClauseListViewController::tapHeader(int64_t section) {
    if (section < 0 || section >= static_cast<int64_t>(statusSectionArr.size())) return;
    std::string& status = statusSectionArr[section];
    status = json_convert::leadingInt32(status) != 0 ? "0" : "1";
    table->reloadData();
}

// Choosing a main clause brings its bound riders with it and opens the section; clearing it takes
// them out and closes the section. A main clause with 2 bound riders therefore adds or removes 3
// records.
void QHPlanClauseListViewController::sectionSelectBtnClick(ui::Button& sender) {
    const int64_t section = sender.tag() - kHeaderSelectTag;
    if (section < 0 || section >= static_cast<int64_t>(dataArray.size())) return;
    const Json main = dataArray[section];
    if (!passesAgeTest(main)) return;
    // Flipped only after the age test, so a refused tap leaves the tick as it was.
    sender.setSelected(!sender.isSelected());
    const Json bound = boundRiders(section);
    if (sender.isSelected()) {
        addClause(main);
        for (const auto& rider : bound) addClause(rider);
        statusSectionArr[section] = "1";
    } else {
        for (const auto& rider : bound) removeClause(rider);
        removeClause(main);
        statusSectionArr[section] = "0";
    }
    // Headers are built anew with their tick read from selectClauses, and the rider rows pick up
    // their new state the same way.
    table->reloadData();
}

// Finds the row by climbing from the button to its cell and reads the record from there, so the
// handler needs no index that reuse could make stale. A cell no longer in the table is ignored.
// Bound riders do not get here, as cellForRow turns their button off.
void QHPlanClauseListViewController::selectBtnClick(ui::Button& sender) {
    auto cell = std::dynamic_pointer_cast<QHPlanClauseCell>(findTableViewCell(sender.superview()));
    if (!cell || !table->indexPathForCell(*cell)) return;
    const Json record = cell->dict;
    if (!passesAgeTest(record)) return;
    sender.setSelected(!sender.isSelected());
    if (sender.isSelected()) addClause(record);
    else removeClause(record);
}

// A tap on the row acts like a tap on its button. The bound check is needed here because turning
// off the button does not stop taps on the row itself.
void QHPlanClauseListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= rowCount(indexPath.section)) return;
    const Json& record = rowAt(indexPath.section, indexPath.row);
    if (isBoundRider(indexPath.section, record)) return;
    if (!passesAgeTest(record)) return;
    auto cell = std::dynamic_pointer_cast<QHPlanClauseCell>(tableView.cellForRow(indexPath));
    // The tick on screen decides when the cell is there; without a cell the selection list does.
    const bool nowSelected = cell ? !cell->selectBtn->isSelected() : !isSelected(record);
    if (cell) cell->selectBtn->setSelected(nowSelected);
    if (nowSelected) addClause(record);
    else removeClause(record);
}

// At least one clause is required. This screen becomes the form's delegate, and the request
// parameters go along so that the form continues with the same company and sort type.
void QHPlanClauseListViewController::nextBtnClick() {
    if (selectClauses.empty()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请至少选择一项条款"), 1.5, view());
        return;
    }
    auto form = std::make_shared<QHPlanEditClauseViewController>();
    form->delegate = std::dynamic_pointer_cast<QHPlanEditClauseViewControllerDelegate>(shared_from_this());
    form->planPersonDict = planPersonDict;
    form->selectClauses = selectClauses;
    form->useForType = useForType;
    form->myUrl = myUrl;
    form->chainParameters = chainParameters;
    form->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(form, true);
}

void QHPlanClauseListViewController::noBtnClick() { QHHelper::pushScreenNamed("QHPlanRewardViewController", navigationController()); }

// The company screen is opened by its class name, so its type is not known here; the callback
// hands this screen over as delegate only if the new one can take it.
void QHPlanClauseListViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto self = std::dynamic_pointer_cast<QHPlanCompanyListViewControllerDelegate>(shared_from_this());
    QHHelper::pushScreenNamed("QHPlanCompanyListViewController", navigationController(), Json::object(), [self](const ui::ViewControllerPtr& screen) {
        if (auto taker = std::dynamic_pointer_cast<QHPlanCompanyListDelegateTaker>(screen))
            taker->setPlanCompanyListDelegate(self);
    });
}

// Once companyID is set, shownCompany returns it instead of the user's own company, so later
// sorting stays with the company picked here.
void QHPlanClauseListViewController::getTheSelectedPlanCompantMessage(const Json& company) {
    companyID = longValue(company, "companyid");
    setNavigationBarRightButtonTitle(plans::textOf(company, "c_short_name"));
    loadClauseListByCompanyId(companyID, type);
}

// Replaces the whole selection and redraws the ticks. Anything other than an array empties it, and
// the table check allows a call before the view has loaded.
void QHPlanClauseListViewController::updateSelectClauseWith(const Json& clauses) {
    selectClauses = Json::array();
    if (clauses.is_array())
        for (const auto& clause : clauses) selectClauses.push_back(clause);
    if (table) table->reloadData();
}

int64_t QHPlanClauseListViewController::numberOfSections(ui::TableView&) { return static_cast<int64_t>(dataArray.size()); }

// A closed section reports no rows. The range is checked against the flags, which are read right
// after.
int64_t QHPlanClauseListViewController::numberOfRows(ui::TableView&, int64_t section) {
    if (section < 0 || section >= static_cast<int64_t>(statusSectionArr.size())) return 0;
    if (json_convert::leadingInt32(statusSectionArr[section]) == 0) return 0;
    return rowCount(section);
}

double QHPlanClauseListViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHPlanClauseCell::cellForHeight();
}

double QHPlanClauseListViewController::heightForHeader(ui::TableView&, int64_t) { return kHeaderHeight; }

// Grouped tables read 0 as their default height: this is the smallest footer they draw.
double QHPlanClauseListViewController::heightForFooter(ui::TableView&, int64_t) { return 0.01; }

// Builds a new header on each request, so the tick needs no separate update: it comes from
// selectClauses every time.
ui::ViewPtr QHPlanClauseListViewController::viewForHeader(ui::TableView&, int64_t section) {
    const double width = ui::Screen::size().width;
    static const Json none;
    const Json& main = section < static_cast<int64_t>(dataArray.size()) ? dataArray[section] : none;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::white());

    auto tagLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, 50, 25});
    const std::string tag = plans::textOf(main, "tag");
    tagLabel->setText(tag);
    tagLabel->setTextColor(ui::Color::white());
    tagLabel->setTextAlignment(ui::TextAlignment::Center);
    tagLabel->setFont(UIFont::regular(15));
    tagLabel->setBackgroundColor(UIColor::colorWithHexString(getHEXColorStringBy(tag)));
    header->addSubview(tagLabel);

    auto name = std::make_shared<ui::Label>(ui::Rect{70, 0, width - 115, kHeaderHeight});
    name->setText(plans::textOf(main, "productname"));
    name->setNumberOfLines(2);
    name->setFont(UIFont::regular(15));
    name->setBackgroundColor(ui::Color::clear());
    header->addSubview(name);

    auto self = shared_from_this();
    // Lies over the labels and stops 45 short of the right edge, leaving that part to the select
    // button; the two areas open the section and choose the clause independently.
    auto tapArea = std::make_shared<ui::Button>(ui::Rect{0, 0, width - 45, 45});
    tapArea->setBackgroundColor(ui::Color::clear());
    tapArea->setTag(kHeaderTapTag + section);
    plans::onTap(tapArea, self, [](ui::ViewController& page, ui::Button& sender) {
        static_cast<QHPlanClauseListViewController&>(page).tapHeader(sender.tag() - kHeaderTapTag);
    });
    header->addSubview(tapArea);

    auto select = std::make_shared<ui::Button>(ui::Rect{width - 45, 0, 45, 45});
    select->setBackgroundColor(ui::Color::clear());
    select->setImage(render::Image::named("commn_complex_unselected"));
    select->setImage(render::Image::named("commn_complex_selected"), ui::ControlStateSelected);
    select->setImageEdgeInsets({12, 15, 12, 9});
    select->setTag(kHeaderSelectTag + section);
    select->setSelected(isSelected(main));
    plans::onTap(select, self, [](ui::ViewController& page, ui::Button& sender) {
        static_cast<QHPlanClauseListViewController&>(page).sectionSelectBtnClick(sender);
    });
    header->addSubview(select);

    auto line = std::make_shared<ui::View>(ui::Rect{0, 49.5, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    header->addSubview(line);
    return header;
}

ui::TableViewCellPtr QHPlanClauseListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHPlanClauseCell>(tableView.dequeueReusableCell("QHPlanClauseCell"));
    if (!cell) {
        cell = std::make_shared<QHPlanClauseCell>(ui::TableViewCellStyle::Default, "QHPlanClauseCell");
        // Attached only when the cell is created, since a reused cell still has its handler. The
        // handler reads the cell's dict, so it follows the record currently shown.
        plans::onTap(cell->selectBtn, shared_from_this(), [](ui::ViewController& page, ui::Button& sender) {
            static_cast<QHPlanClauseListViewController&>(page).selectBtnClick(sender);
        });
    }
    // The record has to be in place first: the labels, the tick and the bound check below all read
    // it.
    cell->dict = rowAt(indexPath.section, indexPath.row);
    cell->updateData();
    cell->selectBtn->setSelected(isSelected(cell->dict));
    // Set both ways for each row, because a reused cell may last have shown a bound rider. Bound
    // riders follow their main clause and cannot be switched on their own.
    cell->selectBtn->setUserInteractionEnabled(!isBoundRider(indexPath.section, cell->dict));
    return cell;
}
