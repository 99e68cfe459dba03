/*
 * Builds one row per compared plan and turns taps into screen pushes. The screen values arrive
 * first, viewDidLoad then copies the user's parameters into dictionary and starts the load, and
 * requestPage adds the proposal's id and sends it. Each record that comes back passes through the
 * cell class twice: cellForHeight works out the row's height and updateData fills and places the
 * views, both from the text titleOf gives. myUrl plays no part in the request; it is carried along
 * to the next screen, whichever way the user leaves.
 */
#include "plans/QHPlanTermCompareViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {

constexpr double kLineSpacing = 3;

// An image that can't be loaded counts as width 0, so the texts then take the arrow's room instead
// of the code reading the size of a null image.
double arrowWidth() {
    auto arrow = render::Image::named("common_arrow_83");
    return arrow ? ui::imageSize(arrow).width : 0;
}

}  // namespace

// ---- QHPlanTermCompareCell

std::string QHPlanTermCompareCell::titleOf(const Json& record) {
    // A plan name wins over the clauses. Without one, clauses named A and B give "A+B", a single
    // clause gives its bare name, and an empty list gives an empty title.
    const std::string name = plans::textOf(record, "planname");
    if (notEmpty(name)) return name;
    std::string joined;
    const Json clauses = arrayValue(record, "clauselist");
    for (size_t i = 0; i < clauses.size(); ++i) {
        if (i > 0) joined += "+";
        joined += plans::textOf(clauses[i], "clausename");
    }
    return joined;
}

double QHPlanTermCompareCell::cellForHeight(const Json& record) {
    // The 45 is the title's top at 35 plus the 10 points updateData leaves beneath it, so a title
    // measured at 32 gives a row of 77. Change these offsets together.
    return plans::measuredHeight(titleOf(record), 13, ui::Screen::size().width - 110, kLineSpacing) + 45;
}

QHPlanTermCompareCell::QHPlanTermCompareCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
    setBackgroundColor(ui::Color::white());
    logoImg = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 40, 40});
    contentView()->addSubview(logoImg);
    arrowImg = std::make_shared<ui::ImageView>(render::Image::named("common_arrow_83"));
    contentView()->addSubview(arrowImg);
    // The 80 is the text's left edge at 60 plus 20 for the margins around the arrow. On a screen
    // 375 wide with an arrow 8 wide, the texts get 287.
    const double textWidth = width - 80 - arrowWidth();
    nameLabel = std::make_shared<ui::Label>(ui::Rect{60, 10, textWidth, 15});
    nameLabel->setFont(UIFont::regular(13));
    nameLabel->setTextColor(UIColor::colorWithRedi(51, 51, 51));
    contentView()->addSubview(nameLabel);
    // The height of 0 is a placeholder: updateData sets it for each record, while x, y and width
    // stay as given here.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{60, 35, textWidth, 0});
    titleLabel->setFont(UIFont::regular(13));
    titleLabel->setTextColor(UIColor::colorWithRedi(119, 119, 119));
    titleLabel->setNumberOfLines(0);
    contentView()->addSubview(titleLabel);
    line = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    contentView()->addSubview(line);
}

void QHPlanTermCompareCell::updateData(const Json& record) {
    const double width = ui::Screen::size().width;
    logoImg->setImageWithURL(plans::textOf(record, "companylogo"), render::Image::named("common_default.jpg"));
    nameLabel->setText(plans::textOf(record, "companyname"));
    const std::string title = titleOf(record);
    titleLabel->setAttributedText(plans::lineSpaced(title, kLineSpacing));
    auto frame = titleLabel->frame();
    // Measured with the same font size and line spacing the label draws with; a change to either
    // has to be made here, in the constructor and in cellForHeight.
    frame.height = plans::measuredHeight(title, 13, frame.width, kLineSpacing);
    titleLabel->setFrame(frame);
    // The line hangs from the title and the arrow from the line, so the title's frame must be set
    // first. With a title 16 high the title ends at 51 and the line runs from 61 to 61.5; an arrow
    // 13 high then sits at (61.5 - 13) / 2 = 24.25.
    line->setFrame({0, frame.maxY() + 10, width, 0.5});
    auto arrow = arrowImg->frame();
    arrow.x = width - 10 - arrow.width;
    arrow.y = (line->frame().maxY() - arrow.height) / 2;
    arrowImg->setFrame(arrow);
}

// ---- QHPlanTermCompareViewController

void QHPlanTermCompareViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value with no text form leaves an empty string. A planPersonDict that isn't an object is
    // ignored and the earlier one stays, so otherBtnClick always passes an object on. Unknown keys
    // are dropped.
    if (key == "planid") planid = json_convert::toText(value).value_or("");
    else if (key == "myUrl") myUrl = json_convert::toText(value).value_or("");
    else if (key == "planPersonDict" && value.is_object()) planPersonDict = value;
}

void QHPlanTermCompareViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("条款对比");
    // Must come before loadNewTableData: requestPage adds to this dictionary, and assigning it
    // later would wipe the planid written there.
    dictionary = currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHPlanTermCompareViewController>(shared_from_this());
    Options options;
    options.style = ui::TableViewStyle::Grouped;
    options.loadMoreFooter = false;
    options.emptyRow = false;
    // The list ends where the bar begins, so its last row scrolls clear of the bar.
    buildTable({0, 64, screen.width, screen.height - 64 - 60}, options);

    auto bar = plans::bottomBar(60);
    auto other = plans::blueButton({10, 10, screen.width - 20, 40}, "任意对比其他公司条款");
    // The callback captures nothing and works on the page it is handed. That page is the self
    // given here, which is why the cast to this class holds.
    plans::onTap(other, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHPlanTermCompareViewController&>(page).otherBtnClick();
    });
    bar->addSubview(other);
    view()->addSubview(bar);
    loadNewTableData();
}

void QHPlanTermCompareViewController::requestPage(int64_t) {
    // The page number is ignored because the whole list comes in one answer. planid is written
    // again on each request, so a later change to the field reaches the next pull.
    dictionary["planid"] = planid;
    track(HTTPManager::planCompareList(dictionary, pageArrivedBlock(), pageFailedBlock()));
}

double QHPlanTermCompareViewController::recordHeight(const Json& record) { return QHPlanTermCompareCell::cellForHeight(record); }

ui::ViewPtr QHPlanTermCompareViewController::viewForHeader(ui::TableView&, int64_t) {
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, 45});
    header->setBackgroundColor(ui::Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 45});
    label->setText("常用条款对比");
    label->setFont(UIFont::regular(14));
    label->setTextColor(UIColor::colorWithRedi(51, 51, 51));
    header->addSubview(label);
    // 44.5 plus the line's 0.5 ends exactly at 45, the height heightForHeader returns; the two
    // belong together.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 44.5, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    header->addSubview(line);
    return header;
}

ui::TableViewCellPtr QHPlanTermCompareViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The cast gives null both when no cell is waiting for reuse and when it is of another type,
    // and either way a new one is made. Its default identifier must stay equal to the string asked
    // for here, or cells would never be found again.
    auto cell = std::dynamic_pointer_cast<QHPlanTermCompareCell>(tableView.dequeueReusableCell("QHPlanTermCompareCell"));
    if (!cell) cell = std::make_shared<QHPlanTermCompareCell>();
    cell->updateData(record);
    return cell;
}

void QHPlanTermCompareViewController::didSelectRecord(const Json& record) {
    // companyUrl is the tapped company's plan and myUrl the user's own, so the comparison screen
    // gets both sides.
    QHHelper::pushScreenNamed("QHPlanCompareViewController", navigationController(), {{"companyName", plans::textOf(record, "companyname")},
                            {"companyUrl", plans::textOf(record, "url")},
                            {"myUrl", myUrl}});
}

void QHPlanTermCompareViewController::otherBtnClick() {
    // No other company is picked yet, so the person data goes along in place of a second address.
    QHHelper::pushScreenNamed("QHPlanCompanyChooseController", navigationController(), {{"planPersonDict", planPersonDict}, {"myUrl", myUrl}});
}
