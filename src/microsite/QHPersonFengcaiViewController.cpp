/*
 * Lists the agent's photo entries and lets them add or delete one. On load the screen copies the
 * user's parameter set into dictionary and hands the list its settings; the list and delete
 * requests then start from that set and go to the certificate service, told apart by "action".
 * Answers return through the blocks of the base list, and a finished upload calls back to load the
 * list anew. A cell is filled by setting dict and then calling updateData, which lays the row out
 * from left to right, because the picture and the title start where the fitted date ends.
 */
#include "microsite/QHPersonFengcaiViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Gives at least one part: text without a dash comes back whole and "" gives one empty part, so
// the caller can tell a real date by the count alone.
std::vector<std::string> splitDate(const std::string& date) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dash = date.find('-', start);
        parts.push_back(date.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return parts;
}

}  // namespace

// ---- The row

std::string QHPersonFengcaiCell::dateLines(const std::string& date) {
    const auto parts = splitDate(date);
    // Parts after the third are dropped, and a time after the day stays with it: "2016-05-12
    // 08:00" gives "05.12 08:00" over "2016".
    if (parts.size() < 3) return date;
    return parts[1] + "." + parts[2] + "\n" + parts[0];
}

QHPersonFengcaiCell::QHPersonFengcaiCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    timeLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, 80, 60});
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->setNumberOfLines(2);
    timeLabel->setTextAlignment(ui::TextAlignment::Right);
    timeLabel->setTextColor(UIColor::green());
    contentView()->addSubview(timeLabel);
    iconImg = std::make_shared<ui::ImageView>(ui::Rect{0, 10, 80, 60});
    iconImg->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconImg->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(iconImg);
    contentLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, 0, 80});
    contentLabel->setNumberOfLines(3);
    contentLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(contentLabel);
}

void QHPersonFengcaiCell::updateData() {
    const std::string lines = dateLines(strValue(dict, "date", ""));
    // Without a line break this is npos, and substr(0, npos) below takes the whole text, so an
    // undivided date is styled entirely as a first line.
    const size_t firstLine = lines.find('\n');
    ui::AttributedString text(lines);
    ui::TextAttributes all;
    all.lineSpacing = 5;
    all.font = ui::Font::named(UIFont::kAppFontName, 10);
    // Ranges count UTF-16 units, not the bytes of the std::string. The small font covers the whole
    // text first, and the first line then gets its own larger, green look.
    text.addAttributes(all, {0, ui::utf16Length(lines)});
    ui::TextAttributes first;
    first.foregroundColor = UIColor::green();
    first.font = ui::Font::boldSystem(18);
    text.addAttributes(first, {0, ui::utf16Length(lines.substr(0, firstLine))});
    // A reused cell still has the narrower frame of its last entry, so the full box is restored
    // before the text is measured.
    timeLabel->setFrame({10, 10, 80, 60});
    timeLabel->setAttributedText(text);
    const auto fitted = timeLabel->sizeThatFits({80, 60});
    timeLabel->setFrame({10, 10, fitted.width, fitted.height});

    const double pictureX = 10 + fitted.width + 10;
    iconImg->setFrame({pictureX, 10, 80, 60});
    const std::string picture = strValue(dict, "limgurl", "");
    // Clears the picture a reused cell may still show from another entry.
    if (picture.empty()) iconImg->setImage(nullptr);
    else iconImg->setImageWithURL(picture);

    // The 40 is four gaps of 10: left edge, date to picture, picture to title, right edge. On a
    // 375 wide screen with a date 60 wide, the picture starts at 80, the title at 170 with width
    // 195, and it ends at 365.
    const double width = ui::Screen::size().width - fitted.width - 80 - 40;
    contentLabel->setFrame({pictureX + 80 + 10, 0, width, 80});
    contentLabel->setText(strValue(dict, "title", ""));
}

// ---- The list

void QHPersonFengcaiViewController::viewDidLoad() {
    MicrositeListScreen::viewDidLoad();
    dictionary = currentUser()->mustAskParameters();
    // Later code writes string keys into this value, which nlohmann::json refuses with an
    // exception on arrays and plain values, so anything but an object becomes {}.
    if (!dictionary.is_object()) dictionary = Json::object();
    // Page by page under the text-only pull-down header; the row stays under "正在删除..."
    // until the server answers.
    Kind kind{"个人风采", "id", DeleteOrder::AfterAnswer, true};
    kind.plainHeader = true;
    buildList(kind);
}

void QHPersonFengcaiViewController::fengcaiCreateSuccess() { loadNewTableData(); }

void QHPersonFengcaiViewController::requestPage(int64_t page) {
    Json parameters = pageParameters(dictionary, page);
    parameters["action"] = "list";
    track(HTTPManager::rhelper_Certificate(parameters, pageArrivedBlock(), pageFailedBlock()));
}

void QHPersonFengcaiViewController::addAction() {
    if (addRefused(items().size())) return;
    auto upload = std::make_shared<QHCreateFengcaiViewController>();
    // shared_from_this() yields a base type unrelated to the delegate interface, hence the dynamic
    // cast across; the screen must be owned by a shared_ptr.
    upload->delegate = std::dynamic_pointer_cast<QHCreateFengcaiViewControllerDelegate>(shared_from_this());
    pushScreen(upload);
}


// A server answer reaches the list through reply first and its tips are shown after; a failed
// request goes through deleteFailed instead. The block holds a raw this, which is why it is
// wrapped in guarded().
void QHPersonFengcaiViewController::sendDelete(const Json&, const std::string& id, DeleteReply reply) {
    Json parameters = dictionary;
    parameters["action"] = "delete";
    parameters["id"] = id;
    (void)HTTPManager::rhelper_Certificate_delete(
        parameters,
        guarded([this, reply](bool accepted, const api::Message& tips) {
            reply(accepted);
            showDeleteTips(tips);
        }),
        deleteFailed(reply));
}
