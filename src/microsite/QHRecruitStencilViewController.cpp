/*
 * Loads the job templates once and lets the user pick one. The screen asks the recruiting service
 * for them when it loads, stores the answer in dataArray and reloads the table; rows, heights and
 * taps all read from that array. A row's height is computed before and apart from its cell, so
 * cellForHeight and updateData must keep the same measurements. A tap gives the record to the
 * delegate and then closes the screen.
 */
#include "microsite/QHRecruitStencilViewController.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/TemplateText.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;

// A hairline across the full screen width; y is relative to the view it is added to, here the
// white card.
ui::ViewPtr greyLine(double y) {
    auto line = std::make_shared<ui::View>(ui::Rect{0, y, ui::Screen::size().width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
    return line;
}

}  // namespace

// ---- The row

std::string QHRecruitStencilCell::descriptionText(const Json& record) {
    return templateText(strValue(record, "description", ""), "  ");
}

// Measures the text in a throwaway label, which must be made with the same arguments as the cell's
// own or the heights drift apart. The 65 is the 5 above the card, 40 for the title and 10 above
// and below the text: a text 100 high needs a row of 165.
double QHRecruitStencilCell::cellForHeight(const Json& record) {
    auto label = makeTemplateLabel(50, 14);
    label->setAttributedText(templateAttributed(descriptionText(record)));
    return templateTextHeight(*label) + 65;
}

QHRecruitStencilCell::QHRecruitStencilCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHRecruitStencilCell") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    const double width = ui::Screen::size().width;
    // The height of 60 and the bottom line at 59.5 are starting values; updateData replaces both
    // once the text is known.
    bgView = std::make_shared<ui::View>(ui::Rect{0, 5, width, 60});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);
    bgView->addSubview(greyLine(0));
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 40});
    titleLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    titleLabel->setTextColor(ui::Color::black());
    bgView->addSubview(titleLabel);
    bgView->addSubview(greyLine(40));
    descriptionLabel = makeTemplateLabel(50, 14);
    bgView->addSubview(descriptionLabel);
    line3 = greyLine(59.5);
    bgView->addSubview(line3);
}

// Every frame that depends on the text is set again, since a reused cell keeps those of its last
// record. A text 100 high gives a card of 160 and a bottom line at 159.5; with the 5 above the
// card that fills the 165 from cellForHeight.
void QHRecruitStencilCell::updateData() {
    titleLabel->setText(strValue(dict, "title", ""));
    descriptionLabel->setAttributedText(templateAttributed(descriptionText(dict)));
    const double height = templateTextHeight(*descriptionLabel);
    descriptionLabel->setFrame({10, 50, ui::Screen::size().width - 20, height});
    const double card = 40 + 10 + height + 10;
    auto frame = bgView->frame();
    frame.height = card;
    bgView->setFrame(frame);
    auto bottom = line3->frame();
    bottom.y = card - 0.5;
    line3->setFrame(bottom);
}

// ---- The chooser

void QHRecruitStencilViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择招聘模版");
    dictionary = currentUser()->mustParameters();
    if (!dictionary.is_object()) dictionary = Json::object();
    table = makeMicrositeTable(shared_from_this(), kBarHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(table);
    // Comes last because the answer reloads the table, which must exist by then.
    loadDataList();
}

// Asks for page 1 only. Both keys are written into dictionary itself, so a further call just
// overwrites them.
void QHRecruitStencilViewController::loadDataList() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dictionary["page"] = 1;
    dictionary["action"] = "template";
    // The blocks hold the screen weakly, so a pending request doesn't keep it alive; an answer
    // that finds it gone is dropped.
    std::weak_ptr<QHRecruitStencilViewController> weakSelf =
        std::static_pointer_cast<QHRecruitStencilViewController>(shared_from_this());
    track(HTTPManager::recruitmentManage(
        dictionary,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The success flag is not looked at: the data decides, and anything but an array
            // empties the list.
            self->dataArray = data.is_array() ? data : Json::array();
            self->table->reloadData();
        },
        failedRequest(weakSelf)));
}

int64_t QHRecruitStencilViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

ui::TableViewCellPtr QHRecruitStencilViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The identifier must equal the one the cell's constructor passes on, or no cell would be
    // found for reuse. An empty queue gives null and a new cell is made.
    auto cell = std::dynamic_pointer_cast<QHRecruitStencilCell>(tableView.dequeueReusableCell("QHRecruitStencilCell"));
    if (!cell) cell = std::make_shared<QHRecruitStencilCell>();
    cell->dict = micrositeRecordAt(dataArray, indexPath);
    cell->updateData();
    return cell;
}

double QHRecruitStencilViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHRecruitStencilCell::cellForHeight(micrositeRecordAt(dataArray, indexPath));
}

void QHRecruitStencilViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The cast also turns a negative row into a huge number, so this one test covers both ends.
    if (size_t(indexPath.row) >= dataArray.size()) return;
    // Without a living delegate the screen stays open. Otherwise the record is handed over before
    // the pop, while this screen still holds it.
    if (auto target = delegate.lock()) {
        target->didSelectRecruitStencilSuccess(dataArray[size_t(indexPath.row)]);
        if (auto navigation = navigationController()) navigation->popViewController(true);
    }
}
