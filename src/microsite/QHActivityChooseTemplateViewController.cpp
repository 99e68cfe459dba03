#include "microsite/QHActivityChooseTemplateViewController.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr const char* kLead = "职位描述";

ui::AttributedString contentAttributed(const Json& record) {
    const std::string text = QHActivityTemplateCell::contentText(record);
    ui::AttributedString attributed(text);
    ui::TextAttributes lead;
    lead.foregroundColor = ui::Color::white();
    lead.backgroundColor = UIColor::green();
    attributed.addAttributes(lead, {0, ui::utf16Length(kLead)});
    return attributed;
}

std::shared_ptr<ui::Label> makeContentLabel() {
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, ui::Screen::size().width - 20, 0});
    label->setNumberOfLines(0);
    label->setFont(ui::Font::named(UIFont::kAppFontName, 13));
    label->setTextColor(ui::Color::black());
    return label;
}

double contentHeight(ui::Label& label) {
    return label.sizeThatFits({ui::Screen::size().width - 20, std::numeric_limits<double>::max()}).height;
}

}  // namespace

// ---- The row

std::string QHActivityTemplateCell::contentText(const Json& record) {
    std::string content = strValue(record, "h_content", "");
    std::erase(content, '\t');
    return std::string(kLead) + " " + content;
}

double QHActivityTemplateCell::cellForHeight(const Json& record) {
    auto label = makeContentLabel();
    label->setAttributedText(contentAttributed(record));
    return contentHeight(*label) + 60;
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
    contLabel = makeContentLabel();
    contentView()->addSubview(contLabel);
    donwLine = std::make_shared<ui::View>(ui::Rect{0, 0, width, 5});
    donwLine->setBackgroundColor(grey);
    contentView()->addSubview(donwLine);
}

void QHActivityTemplateCell::updateData() {
    const double width = ui::Screen::size().width;
    titleLabel->setText(strValue(dict, "h_title", ""));
    contLabel->setAttributedText(contentAttributed(dict));
    const double height = contentHeight(*contLabel);
    contLabel->setFrame({10, 45.5, width - 20, height});
    donwLine->setFrame({0, 45.5 + height + 10, width, 5});
}

// ---- The chooser

void QHActivityChooseTemplateViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("模版选择");
    dict = micrositeUser()->mustParameters();
    if (!dict.is_object()) dict = Json::object();
    const auto screen = ui::Screen::size();
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                                ui::TableViewStyle::Plain);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setTableFooterView(std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 0}));
    tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    std::weak_ptr<QHActivityChooseTemplateViewController> weakSelf =
        std::static_pointer_cast<QHActivityChooseTemplateViewController>(shared_from_this());
    tableView->setRefreshHeader(ui::RefreshHeader::animatedPicture([weakSelf] {
        if (auto self = weakSelf.lock()) self->loadNewTableData();
    }));
    view()->addSubview(tableView);
    loadActivityTemplateList();
}

void QHActivityChooseTemplateViewController::loadNewTableData() {
    page = 1;
    loadActivityTemplateList();
}

void QHActivityChooseTemplateViewController::loadActivityTemplateList() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dict["page"] = page;
    dict["action"] = "template";
    std::weak_ptr<QHActivityChooseTemplateViewController> weakSelf =
        std::static_pointer_cast<QHActivityChooseTemplateViewController>(shared_from_this());
    HTTPManager::get_activity_template(
        dict,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (self->page == 1) self->templateArray = Json::array();
            if (data.is_array())
                for (const auto& record : data) self->templateArray.push_back(record);
            self->tableView->reloadData();
            if (auto& header = self->tableView->refreshHeader()) header->endRefreshing();
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (auto& header = self->tableView->refreshHeader()) header->endRefreshing();
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        });
}

int64_t QHActivityChooseTemplateViewController::numberOfRows(ui::TableView&, int64_t) {
    return int64_t(templateArray.size());
}

ui::TableViewCellPtr QHActivityChooseTemplateViewController::cellForRow(ui::TableView& table,
                                                                        const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHActivityTemplateCell>(table.dequeueReusableCell("QHActivityTemplateCell"));
    if (!cell) cell = std::make_shared<QHActivityTemplateCell>();
    cell->dict = size_t(indexPath.row) < templateArray.size() ? templateArray[size_t(indexPath.row)] : Json();
    cell->updateData();
    return cell;
}

double QHActivityChooseTemplateViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHActivityTemplateCell::cellForHeight(
        size_t(indexPath.row) < templateArray.size() ? templateArray[size_t(indexPath.row)] : Json());
}

void QHActivityChooseTemplateViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (size_t(indexPath.row) >= templateArray.size()) return;
    if (auto target = delegate.lock()) target->QHActivityChooseTemplateViewController(templateArray[size_t(indexPath.row)]);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
