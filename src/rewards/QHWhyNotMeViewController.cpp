/*
 * Lays out a fixed table of tips with a picture fastened over its first row. The controller is
 * both data source and delegate: it hands each index path to a cell, and the cell looks up its own
 * text in the static tip list. Row numbers and tip numbers differ by one because row 0 stays blank
 * under the picture, and cells are reused, so updateData sets both the flag and the text on every
 * call.
 */
#include "rewards/QHWhyNotMeViewController.h"

#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kMargin = 10;

}  // namespace

// ---- The page.

void QHWhyNotMeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("分析结果");
    const auto screen = ui::Screen::size();
    const double top = kBarHeight + kMargin;
    // The table starts at 74 (64 for the bar plus a margin of 10) and stops 10 above the bottom:
    // on a screen 568 high it gets 568 - 74 - 10 = 484.
    table = std::make_shared<ui::TableView>(ui::Rect{0, top, screen.width, screen.height - top - kMargin},
                                            ui::TableViewStyle::Plain);
    table->setCornerRadius(4);
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<ui::View>());
    auto self = std::static_pointer_cast<QHWhyNotMeViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // The picture lies over the first row, which is left empty for it; rows go in under it.
    auto picture = render::Image::named("mine_rank_ strategy");
    const ui::Size size = ui::imageSize(picture);
    // The picture keeps its own size and is a subview of the table, not of a cell, so reusing
    // cells never touches it.
    auto strategy = std::make_shared<ui::ImageView>(ui::Rect{5, -1, size.width, size.height});
    strategy->setImage(picture);
    table->addSubview(strategy);
    view()->addSubview(table);
}

ui::TableViewCellPtr QHWhyNotMeViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    // The cast gives null both when no cell is waiting and when the waiting one has another type;
    // either way a new cell is made under the same identifier.
    auto cell = std::dynamic_pointer_cast<QHWhyNotMeCell>(tableView.dequeueReusableCell(QHWhyNotMeCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHWhyNotMeCell>();
    cell->updateData(path);
    return cell;
}

double QHWhyNotMeViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHWhyNotMeCell::cellForHeight();
}

// ---- A tip's row.

const std::vector<std::string>& QHWhyNotMeCell::tips() {
    // Built once, on the first call, and alive for the rest of the run, so the returned reference
    // stays valid. numberOfRows is a fixed 8, the blank row plus these seven, and has to grow with
    // this list or an added tip gets no row.
    static const std::vector<std::string> all = {
        "每日登录Tallyo",
        "分享1-3篇微阅读",
        "回答客户的咨询",
        "给客户做计划书",
        "每日任务",
        "维护自己的微站(给微站设置漂亮的皮肤,给微站设置你专业的标签,分享微站)",
        "激活Tallyo,使用特权,提升信誉度,让客户信赖你",
    };
    return all;
}

QHWhyNotMeCell::QHWhyNotMeCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
    const double height = cellForHeight();
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    panel = std::make_shared<ui::View>(ui::Rect{kMargin, 0, width - 2 * kMargin, height});
    panel->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(panel);

    // The flag is loaded here only to measure it; updateData decides whether it shows. A flag 20
    // by 20 sits at y (50 - 20) / 2 = 15, and the text starts at 5 + 20 + 5 = 30.
    auto flag = render::Image::named("mine_rank_whyFlag");
    const ui::Size size = ui::imageSize(flag);
    imgView = std::make_shared<ui::ImageView>(ui::Rect{5, (height - size.height) / 2, size.width, size.height});
    panel->addSubview(imgView);
    const double textX = 5 + size.width + 5;
    txtLabel = std::make_shared<ui::Label>(ui::Rect{textX, 0, panel->frame().width - 10 - textX, height});
    txtLabel->setTextColor(ui::Color::black());
    txtLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    txtLabel->setNumberOfLines(2);
    panel->addSubview(txtLabel);
}

void QHWhyNotMeCell::updateData(const ui::IndexPath& indexPath) {
    // A reused row must not carry another row's tip into the empty first row, nor leave a
    // tip row empty.
    const auto& all = tips();
    // The lower bound is tested first, so a negative row never reaches the unsigned cast. Row 1
    // reads all[0], row 7 reads all[6], and row 0 or 8 counts as no tip.
    const bool tip = indexPath.row >= 1 && size_t(indexPath.row) <= all.size();
    imgView->setImage(tip ? render::Image::named("mine_rank_whyFlag") : nullptr);
    if (!tip) {
        txtLabel->setAttributedText(std::nullopt);
        return;
    }
    ui::TextAttributes style;
    style.font = ui::Font::named(UIFont::kAppFontName, 15);
    style.foregroundColor = ui::Color::black();
    style.lineSpacing = 3;
    txtLabel->setAttributedText(ui::AttributedString(all[size_t(indexPath.row) - 1], style));
}
