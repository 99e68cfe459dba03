/*
 * Fetches activity templates, shows them in a table and hands the tapped one to a delegate. The
 * screen loads on opening and again on a pull; the answer fills templateArray, and the table
 * methods read their rows from that array. Row height is worked out from the record before a cell
 * is filled, so the static height function and the cell's own layout must agree on text and
 * offsets. The callbacks hold the screen weakly and stop when it is gone.
 */
#include "microsite/QHActivityChooseTemplateViewController.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/TemplateText.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
}  // namespace

// ---- The row

std::string QHActivityTemplateCell::contentText(const Json& record) {
    return templateText(strValue(record, "h_content", ""), " ");
}

// Measures on a throwaway label built and filled like the row's contLabel, so text wraps as it
// will on screen. The added 60 covers the title area above the text, the gap of 10 below it and
// the grey band, so it has to follow when the offsets in updateData change.
double QHActivityTemplateCell::cellForHeight(const Json& record) {
    auto label = makeTemplateLabel(0, 13);
    label->setAttributedText(templateAttributed(contentText(record)));
    return templateTextHeight(*label) + 60;
}

QHActivityTemplateCell::QHActivityTemplateCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHActivityTemplateCell") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = ui::Screen::size().width;
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, width - 20, 15});
    titleLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(titleLabel);
    const auto grey = UIColor::colorWithRedi(229, 229, 229);
    midLine = std::make_shared<ui::View>(ui::Rect{0, 35, width, 0.5});
    midLine->setBackgroundColor(grey);
    contentView()->addSubview(midLine);
    contLabel = makeTemplateLabel(0, 13);
    contentView()->addSubview(contLabel);
    donwLine = std::make_shared<ui::View>(ui::Rect{0, 0, width, 5});
    donwLine->setBackgroundColor(grey);
    contentView()->addSubview(donwLine);
}

// Expects dict to be set first, as cellForRow does. Title, text and both frames that depend on the
// text are set anew, because a reused cell still carries those of its former record.
void QHActivityTemplateCell::updateData() {
    const double width = ui::Screen::size().width;
    titleLabel->setText(strValue(dict, "h_title", ""));
    contLabel->setAttributedText(templateAttributed(contentText(dict)));
    // The height is read from the label itself, so the text has to be set before this line. With a
    // text 40 high the band below it starts at 45.5 + 40 + 10 = 95.5.
    const double height = templateTextHeight(*contLabel);
    contLabel->setFrame({10, 45.5, width - 20, height});
    donwLine->setFrame({0, 45.5 + height + 10, width, 5});
}

// ---- The chooser

void QHActivityChooseTemplateViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("模版选择");
    dict = currentUser()->mustParameters();
    // Loading writes "page" and "action" by key, which throws on a JSON array or string, so
    // anything but an object is replaced by an empty one.
    if (!dict.is_object()) dict = Json::object();
    tableView = makeMicrositeTable(shared_from_this(), kBarHeight);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table keeps the refresh block and the screen keeps the table, so a strong pointer in the
    // block would keep the screen alive for good.
    std::weak_ptr<QHActivityChooseTemplateViewController> weakSelf =
        std::static_pointer_cast<QHActivityChooseTemplateViewController>(shared_from_this());
    tableView->setRefreshHeader(ui::RefreshHeader::animatedPicture([weakSelf] {
        if (auto self = weakSelf.lock()) self->loadNewTableData();
    }));
    view()->addSubview(tableView);
    loadActivityTemplateList();
}

void QHActivityChooseTemplateViewController::loadNewTableData() {
    // Only the page number is reset here. The old rows stay on screen until the answer replaces
    // them, and they survive a failed refresh.
    page = 1;
    loadActivityTemplateList();
}

void QHActivityChooseTemplateViewController::loadActivityTemplateList() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dict["page"] = page;
    dict["action"] = "template";
    std::weak_ptr<QHActivityChooseTemplateViewController> weakSelf =
        std::static_pointer_cast<QHActivityChooseTemplateViewController>(shared_from_this());
    track(HTTPManager::get_activity_template(
        dict,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // Page 1 replaces the rows and a later page adds to them. The clearing comes before
            // the type check, so a first page that is not an array leaves an empty list.
            if (self->page == 1) self->templateArray = Json::array();
            if (data.is_array())
                for (const auto& record : data) self->templateArray.push_back(record);
            self->tableView->reloadData();
            // The first load from viewDidLoad ends here too, so this runs whether or not a pull
            // started the request.
            if (auto& header = self->tableView->refreshHeader()) header->endRefreshing();
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The header is released on failure as well, otherwise a pull that failed would keep
            // turning. templateArray is left as it was.
            if (auto& header = self->tableView->refreshHeader()) header->endRefreshing();
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        }));
}

int64_t QHActivityChooseTemplateViewController::numberOfRows(ui::TableView&, int64_t) {
    return int64_t(templateArray.size());
}

ui::TableViewCellPtr QHActivityChooseTemplateViewController::cellForRow(ui::TableView& table,
                                                                        const ui::IndexPath& indexPath) {
    // The cast gives null both when no cell waits for reuse and when the waiting one has another
    // type; a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<QHActivityTemplateCell>(table.dequeueReusableCell("QHActivityTemplateCell"));
    if (!cell) cell = std::make_shared<QHActivityTemplateCell>();
    cell->dict = micrositeRecordAt(templateArray, indexPath);
    cell->updateData();
    return cell;
}

double QHActivityChooseTemplateViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHActivityTemplateCell::cellForHeight(
        micrositeRecordAt(templateArray, indexPath));
}

void QHActivityChooseTemplateViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    // A row that no longer exists in the array is ignored. The cast also turns a negative row into
    // a huge number, which this test rejects.
    if (size_t(indexPath.row) >= templateArray.size()) return;
    // The template is handed over before the pop, while this screen is still on the stack. With no
    // delegate left the screen just closes.
    if (auto target = delegate.lock()) target->QHActivityChooseTemplateViewController(templateArray[size_t(indexPath.row)]);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
