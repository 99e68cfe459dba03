/*
 * Shows members' work plans or reports as a paged list, with a search that leads to one member's
 * own list. team::JobKind picks the texts, the request action and the row class, so both kinds run
 * through the same code. The all-members screen serves two tables: its table callbacks test for
 * memberTable and treat any other table as the paged list. Typing filters memberArray into
 * searchResultArray; picking a result hands that member to a search controller, which must have it
 * before its view loads. Photo taps come back from the report rows as buttons whose tag and row
 * give the picture.
 */
#include "team/QHMyTeamJobPlanController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBar = 64;
constexpr double kSearchBar = 44;

struct Texts {
    const char* title;
    const char* action;
    const char* empty;
    const char* searchTitle;
    const char* searchEmpty;  // with the member's name
    const char* searchHeader;
};

// The two sets are function-local statics, so the returned reference stays valid for the rest of
// the run. A kind other than Plan gets the report texts.
const Texts& texts(team::JobKind kind) {
    static const Texts plan{"团队成员工作计划", "check_plan", "暂无团队工作计划～", "团队工作计划",
                            "暂未搜索到“%s”的工作计划", "以下是“%s”的工作计划"};
    static const Texts report{"团队成员工作总结", "check_report", "暂无团队工作总结~", "团队工作总结",
                              "暂未搜索到“%s”的工作总结", "以下是“%s”的工作总结"};
    return kind == team::JobKind::Plan ? plan : report;
}

// Finds and replaces the first %s instead of formatting printf-style, so a percent sign in a name
// is kept as it is. "以下是“%s”的工作计划" with the name A gives "以下是“A”的工作计划"; a member without a name
// leaves the quotes empty.
std::string withName(const char* format, const Json& person) {
    const std::string name = strValue(person, "name").value_or("");
    std::string text = format;
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

}  // namespace

namespace team {

void showPhotos(QHBaseViewController& screen, size_t index, const std::vector<std::string>& pictures) {
    auto navigation = screen.navigationController();
    // An empty list has to leave here: size() - 1 below would wrap around to a huge index.
    if (!navigation || pictures.empty()) return;
    std::vector<ui::BrowserPhoto> photos;
    for (size_t k = 0; k < pictures.size(); ++k) photos.push_back(ui::BrowserPhoto{nullptr, pictures[k], std::to_string(k + 1)});
    // An index past the end opens the last picture: index 7 of 3 pictures becomes 2.
    auto browser = std::make_shared<ui::PhotoBrowser>(std::move(photos), std::min(index, pictures.size() - 1));
    navigation->pushViewController(browser, true);
}

// Finds the cell around the tapped view, then asks the table where that cell is now, so the row is
// current even if the cell was reused since it was made. Only the row is returned, without its
// section; callers use it directly as an index into items().
std::optional<size_t> rowOf(ui::TableView& table, ui::View& view) {
    auto cell = QHBaseViewController::findTableViewCell(view.shared_from_this());
    if (!cell) return std::nullopt;
    auto path = table.indexPathForCell(*cell);
    if (!path || path->row < 0) return std::nullopt;
    return size_t(path->row);
}

}  // namespace team

// ---- The list of all members' plans or reports.

void QHMyTeamJobListController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    const auto& t = texts(kind_);
    setTitleString(t.title);
    auto self = std::static_pointer_cast<QHMyTeamJobListController>(shared_from_this());
    initTopView();

    // The table begins below the bar and the search strip, 64 + 44 = 108. memberTable copies its
    // frame, so this has to come first; both tables then cover the same area.
    buildTeamTable(kBar + kSearchBar);
    std::weak_ptr<QHMyTeamJobListController> weak = self;

    memberTable = std::make_shared<ui::TableView>(table->frame(), ui::TableViewStyle::Plain);
    memberTable->setBackgroundColor(ui::Color::white());
    memberTable->setHidden(true);
    memberTable->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    memberTable->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(memberTable);

    // The search depends on this reply: until it arrives memberArray is empty and typing finds
    // nobody.
    reloadMember();
    loadNewTableData();

    // Only the search field's own changes count.
    textObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            auto screen = weak.lock();
            if (screen && ui::isNotificationFrom(note.object, screen->searchTextField.get())) screen->getTextFieldText();
        });
}

void QHMyTeamJobListController::initTopView() {
    const double w = ui::Screen::size().width;
    auto strip = std::make_shared<ui::View>(ui::Rect{0, kBar, w, kSearchBar});
    strip->setBackgroundColor(ui::Color::white());
    searchTextField = std::make_shared<ui::TextField>(ui::Rect{10, 7, w - 20, 30});
    auto left = std::make_shared<ui::View>(ui::Rect{0, 0, 30, 30});
    auto glass = std::make_shared<ui::ImageView>(render::Image::named("common_searchTextFiled"));
    auto size = glass->sizeThatFits({0, 0});
    glass->setFrame({(30 - size.width) / 2, (30 - size.height) / 2, size.width, size.height});
    left->addSubview(glass);
    searchTextField->setLeftView(left);
    searchTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    searchTextField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    searchTextField->setPlaceholder("搜索成员名字");
    searchTextField->setBackgroundColor(team::grey(245));
    searchTextField->setFont(UIFont::regular(14));
    searchTextField->setCornerRadius(5);
    searchTextField->setBorderWidth(0.5);
    searchTextField->setBorderColor(team::grey(229));
    searchTextField->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(
        std::static_pointer_cast<QHMyTeamJobListController>(shared_from_this()));
    strip->addSubview(searchTextField);

    // Parked at x = w, just past the right edge; textFieldDidBeginEditing() slides it in and
    // cancelBtnClick() back out.
    cancelBtn = std::make_shared<ui::Button>(ui::Rect{w, 7, 50, 30});
    cancelBtn->setTitle("取 消");
    cancelBtn->setTitleColor(team::grey(200));
    cancelBtn->titleLabel()->setFont(UIFont::regular(14));
    cancelBtn->setBackgroundColor(ui::Color::clear());
    cancelBtn->setCornerRadius(5);
    // The button belongs to this screen, so a strong pointer in its handler would keep the screen
    // alive in a cycle.
    std::weak_ptr<QHMyTeamJobListController> weak =
        std::static_pointer_cast<QHMyTeamJobListController>(shared_from_this());
    cancelBtn->addTarget([weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->cancelBtnClick();
    }, ui::TouchUpInside);
    strip->addSubview(cancelBtn);
    view()->addSubview(strip);
}

void QHMyTeamJobListController::reloadMember() {
    // Writes into the same dictionary that requestPage() uses, so each sets its own action before
    // sending. is_own is not touched there, as requestPage() replaces only action and page.
    dictionary["action"] = "get_members";
    dictionary["is_own"] = 1;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMyTeamJobListController> weak =
        std::static_pointer_cast<QHMyTeamJobListController>(shared_from_this());
    team::load(std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
               [weak](const Json& members, const Json&) {
                   auto screen = weak.lock();
                   if (!screen) return;
                   // A reply that isn't an array leaves the previous members in place.
                   if (!members.is_array()) return;
                   screen->memberArray = Json::array();
                   // Members with a status of 1 or more can be searched; those with status 0 are
                   // left out and cannot be picked.
                   for (const auto& member : members)
                       if (intValue(member, "status") >= 1) screen->memberArray.push_back(member);
               });
}

void QHMyTeamJobListController::requestPage(int64_t page) {
    dictionary["action"] = texts(kind_).action;
    dictionary["page"] = page;
    sendPage(dictionary);
}

std::string QHMyTeamJobListController::emptyText() const { return texts(kind_).empty; }

// Rebuilds the results from scratch on each call. find() compares bytes, so the match is
// case-sensitive and may lie anywhere in the name: "ab" finds "cab" but not "ABC". An empty field
// gives no results rather than all members.
void QHMyTeamJobListController::getTextFieldText() {
    const std::string text = searchTextField->text();
    searchResultArray = Json::array();
    if (!text.empty())
        for (const auto& member : memberArray)
            if (strValue(member, "name").value_or("").find(text) != std::string::npos)
                searchResultArray.push_back(member);
    memberTable->reloadData();
}

void QHMyTeamJobListController::textFieldDidBeginEditing(ui::TextField&) {
    const double w = ui::Screen::size().width;
    // Shown above the paged list, which stays underneath. The reload brings back the results of an
    // earlier search, since cancelling clears neither the text nor searchResultArray.
    memberTable->setHidden(false);
    view()->bringSubviewToFront(memberTable);
    memberTable->reloadData();
    auto field = searchTextField;
    auto cancel = cancelBtn;
    // At a width of 375 the field shrinks to 10 to 305 and the button stops at 315 to 365, leaving
    // gaps of 10.
    ui::animate(0.35, [field, cancel, w] {
        field->setFrame({10, 7, w - 80, 30});
        cancel->setFrame({w - 60, 7, 50, 30});
    });
}

// Return only closes the keyboard; the result table stays up so a member can still be picked.
bool QHMyTeamJobListController::textFieldShouldReturn(ui::TextField&) {
    view()->endEditing(true);
    return true;
}

void QHMyTeamJobListController::cancelBtnClick() {
    const double w = ui::Screen::size().width;
    memberTable->setHidden(true);
    auto field = searchTextField;
    auto cancel = cancelBtn;
    ui::animate(0.35, [field, cancel, w] {
        field->setFrame({10, 7, w - 20, 30});
        cancel->setFrame({w, 7, 50, 30});
    });
    view()->endEditing(true);
}

void QHMyTeamJobListController::myTeamJobReportCellPicClick(ui::Button& button) {
    auto row = team::rowOf(*table, button);
    if (!row || *row >= items().size()) return;
    // Photo tags start at 1, so tag 3 means index 2. max() turns a tag of 0 into index 0, not into
    // -1, which would become huge as size_t.
    networkImageShow(size_t(std::max<int64_t>(button.tag() - 1, 0)), team::photoAddresses(itemAt(int64_t(*row))));
}

void QHMyTeamJobListController::networkImageShow(size_t index, const std::vector<std::string>& pictures) {
    team::showPhotos(*this, index, pictures);
}

int64_t QHMyTeamJobListController::numberOfRows(ui::TableView& tableView, int64_t section) {
    if (&tableView == memberTable.get()) return int64_t(searchResultArray.size());
    return TeamListScreen::numberOfRows(tableView, section);
}

ui::TableViewCellPtr QHMyTeamJobListController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (&tableView == memberTable.get()) {
        auto cell = tableView.dequeueReusableCell("Cell");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText(strValue(searchResultArray[size_t(path.row)], "name").value_or(""));
        return cell;
    }
    return TeamListScreen::cellForRow(tableView, path);
}

// When the queue gives no cell, or one of another class, the cast yields null and make() supplies
// a new one. The kind and display used here must match those in dayHeight(), or the row is cut off
// or leaves a gap.
ui::TableViewCellPtr QHMyTeamJobListController::dayCell(ui::TableView& tableView, const Json& record, bool display) {
    auto self = std::static_pointer_cast<QHMyTeamJobListController>(shared_from_this());
    if (kind_ == team::JobKind::Plan) {
        auto cell = std::dynamic_pointer_cast<QHMyTeamJobPlanCell>(tableView.dequeueReusableCell(QHMyTeamJobPlanCell::kReuseIdentifier));
        if (!cell) cell = QHMyTeamJobPlanCell::make();
        cell->updateData(record, display);
        team::wireRowButton<TeamListScreen>(*cell->stretchBtn, self, &TeamListScreen::stretchBtnClick);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHMyTeamJobReportCell>(tableView.dequeueReusableCell(QHMyTeamJobReportCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamJobReportCell::make();
    cell->delegate = std::static_pointer_cast<QHMyTeamJobReportCellDelegate>(self);
    cell->updateData(record, display);
    team::wireRowButton<TeamListScreen>(*cell->stretchBtn, self, &TeamListScreen::stretchBtnClick);
    return cell;
}

double QHMyTeamJobListController::heightForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (&tableView == memberTable.get()) return 44;
    return TeamListScreen::heightForRow(tableView, path);
}

double QHMyTeamJobListController::dayHeight(const Json& record, bool display) {
    return kind_ == team::JobKind::Plan ? QHMyTeamJobPlanCell::cellForHeight(record, display)
                                        : QHMyTeamJobReportCell::cellForHeight(record, display);
}

double QHMyTeamJobListController::heightForHeader(ui::TableView& tableView, int64_t) {
    // The same test as in viewForHeader(), so the 20-high strip and its message come and go
    // together. Otherwise 0.01 leaves practically no header.
    if (&tableView == memberTable.get()) return searchResultArray.empty() ? 20 : 0.01;
    return 0.01;
}

ui::ViewPtr QHMyTeamJobListController::viewForHeader(ui::TableView& tableView, int64_t) {
    if (&tableView != memberTable.get() || !searchResultArray.empty()) return nullptr;
    const double w = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 20});
    header->setBackgroundColor(ui::Color::clear());
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, w - 20, 20});
    label->setTextColor(team::grey(119));
    label->setFont(UIFont::regular(15));
    label->setText("没有搜索到匹配的队员");
    header->addSubview(label);
    return header;
}

void QHMyTeamJobListController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (&tableView != memberTable.get()) return TeamListScreen::didSelectRow(tableView, path);
    tableView.deselectRow(path, true);
    if (size_t(path.row) >= searchResultArray.size()) return;
    // A copy, so the member stays valid whatever happens to searchResultArray while the search
    // closes.
    const Json member = searchResultArray[size_t(path.row)];
    cancelBtnClick();
    auto navigation = navigationController();
    if (!navigation) return;
    std::shared_ptr<QHMyTeamJobSearchController> page;
    if (kind_ == team::JobKind::Plan) page = std::make_shared<QHMyTeamJobPlanSearchController>();
    else page = std::make_shared<QHMyTeamJobReportSearchController>();
    // Has to come before the push: the page's viewDidLoad() starts a load that takes tm_id from
    // this record.
    page->setPersonDic(member);
    navigation->pushViewController(page, true);
}

// ---- One member's plans or reports.

void QHMyTeamJobSearchController::setScreenValue(const std::string& key, const Json& value) {
    // Other keys are ignored. A value that isn't an object becomes an empty one in setPersonDic(),
    // and requestPage() then sends nothing.
    if (key == "personDic") setPersonDic(value);
}

void QHMyTeamJobSearchController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(texts(kind_).searchTitle);
    Options options;
    options.style = ui::TableViewStyle::Grouped;
    options.loadMoreFooter = false;
    // There is no search strip on this page, so only the bar's 64 is passed. The table has to be
    // built before the load that fills it is started.
    buildTeamTable(kBar, options);
    loadNewTableData();
}

void QHMyTeamJobSearchController::requestPage(int64_t) {
    // Without a member id there is nobody to ask about: the page stays empty.
    const auto memberId = strValue(personDic, "tm_id");
    if (!memberId || memberId->empty()) return pageNotSent();
    dictionary["action"] = texts(kind_).action;
    dictionary["tm_id"] = *memberId;
    sendPage(dictionary);
}

std::string QHMyTeamJobSearchController::emptyText() const { return withName(texts(kind_).searchEmpty, personDic); }

void QHMyTeamJobSearchController::myTeamJobReportSearchCellPicClick(ui::Button& button) {
    auto row = team::rowOf(*table, button);
    if (!row || *row >= items().size()) return;
    team::showPhotos(*this, size_t(std::max<int64_t>(button.tag() - 1, 0)), team::photoAddresses(itemAt(int64_t(*row))));
}

// The last argument goes unused: opensDay() is false for this screen, and the rows show their date
// in the name line.
ui::TableViewCellPtr QHMyTeamJobSearchController::dayCell(ui::TableView& tableView, const Json& record, bool) {
    auto self = std::static_pointer_cast<QHMyTeamJobSearchController>(shared_from_this());
    if (kind_ == team::JobKind::Plan) {
        auto cell = std::dynamic_pointer_cast<QHMyTeamJobPlanSearchCell>(
            tableView.dequeueReusableCell(QHMyTeamJobPlanSearchCell::kReuseIdentifier));
        if (!cell) cell = QHMyTeamJobPlanSearchCell::make();
        cell->updateData(record);
        team::wireRowButton<TeamListScreen>(*cell->stretchBtn, self, &TeamListScreen::stretchBtnClick);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHMyTeamJobReportSearchCell>(
        tableView.dequeueReusableCell(QHMyTeamJobReportSearchCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamJobReportSearchCell::make();
    // searchDelegate, not delegate: the search row's photoTapped() reports through this one.
    cell->searchDelegate = std::static_pointer_cast<QHMyTeamJobReportSearchCellDelegate>(self);
    cell->updateData(record);
    team::wireRowButton<TeamListScreen>(*cell->stretchBtn, self, &TeamListScreen::stretchBtnClick);
    return cell;
}

double QHMyTeamJobSearchController::dayHeight(const Json& record, bool) {
    return kind_ == team::JobKind::Plan ? QHMyTeamJobPlanSearchCell::cellForHeight(record)
                                        : QHMyTeamJobReportSearchCell::cellForHeight(record);
}

ui::ViewPtr QHMyTeamJobSearchController::viewForHeader(ui::TableView&, int64_t) {
    // Null goes with heightForHeader()'s 0.01 for an empty list; with rows it returns 30, the
    // height used below.
    if (rows().empty()) return nullptr;
    const double w = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 30});
    header->setBackgroundColor(ui::Color::clear());
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, w - 20, 30});
    label->setTextColor(team::grey(119));
    label->setFont(UIFont::regular(13));
    label->setText(withName(texts(kind_).searchHeader, personDic));
    header->addSubview(label);
    return header;
}
