/*
 * Edits the user's insurance tags: boxes laid out in lines, with an input panel that moves below
 * them. `tagArray` holds what is shown and saved, while `newTagArray` holds what this visit added,
 * and both change together in addBtnClick and removeTag. Each change ends in refreshTagView, which
 * rebuilds the boxes and moves the panel. The server's list is loaded on opening and has to arrive
 * before finishBtnClick will save, since a save sends the full list. Lists loaded or saved are
 * also kept in the user defaults.
 */
#include "microsite/QHEditTagViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/OTagEntity.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/OrdinaryUserLimit.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kPanelHeight = 150;
constexpr double kKeyboardHeight = 216;
// Also the width of the remove button, which is a square at the right end of the box.
constexpr double kBoxHeight = 30;
constexpr double kSlide = 0.35;
// The tag area starts this far down, so every resting position of the panel is this plus the
// area's height.
constexpr double kTagTop = 10;

ui::Color tagBlue() { return UIColor::colorWithRedi(28, 137, 206); }

// Each user has an own entry, so a list kept for one account isn't shown under another.
std::string tagsKey() { return "myInsureTags_" + currentUser()->userid.value_or(""); }

std::vector<OTagEntity> entitiesFor(const std::vector<std::string>& tags) {
    std::vector<OTagEntity> entities;
    for (const auto& tag : tags) {
        OTagEntity entity;
        entity.tagName = tag;
        // The labels in refreshTagView use the same font and size. Keep them alike, as the box
        // widths come from these entities.
        entity.font = ui::Font::named(UIFont::kAppFontName, 14);
        entities.push_back(entity);
    }
    return entities;
}

// Places one line of at most five entities at `y`; returns how many it placed (at least one).
size_t caculteLayout(std::vector<OTagEntity>& rest, size_t from, double y, double viewWidth, double screenWidth) {
    // `from` must be below the size, because the subtraction is unsigned and would wrap around.
    const size_t count = std::min<size_t>(5, rest.size() - from);
    double position = 0;
    size_t placed = 0;
    for (size_t i = 0; i < count; ++i) {
        auto& entity = rest[from + i];
        const double w = entity.bestWidth();
        // The first tag of a line is placed without a width check. That lets an overlong tag
        // through, and it is also what keeps the loop in layoutTags from running forever.
        if (i == 0) {
            entity.x = 10;
            position = 10 + w + 15;
        } else if (position + w + 25 < viewWidth) {
            // With both widths 320 and tags 80 and 100 wide, the first sits at 10 and moves the
            // position to 105. The second gives 105 + 100 + 25 = 230, fits, and moves the position
            // to 220.
            entity.x = position;
            position += w + 15;
        } else if (position + w + 10 < screenWidth) {
            // A tighter second chance against the screen width. At position 220 a tag 80 wide
            // fails the first test with 325 but passes here with 310, so it still goes on this
            // line. One 95 wide gives 325 here too and starts the next line.
            entity.x = position;
            position += w;
        } else {
            break;
        }
        entity.y = y;
        ++placed;
    }
    return placed;
}

}  // namespace

// Gives one frame per tag in the order of the tags, which refreshTagView relies on to match frame
// i with tag i. No tags give no frames.
std::vector<ui::Rect> QHEditTagViewController::layoutTags(const std::vector<std::string>& tags, double viewWidth,
                                                           double screenWidth) {
    auto entities = entitiesFor(tags);
    size_t done = 0;
    for (int line = 0; done < entities.size(); ++line)
        done += caculteLayout(entities, done, kLineHeight * line, viewWidth, screenWidth);
    std::vector<ui::Rect> frames;
    for (const auto& entity : entities) frames.push_back({entity.x, entity.y, entity.bestWidth(), kBoxHeight});
    return frames;
}

void QHEditTagViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("修改我的保险标签");
    // Has to exist before the add button can be used, since addBtnClick calls it without a check.
    limit_ = OrdinaryUserLimit::make(weak_from_this());
    const auto screen = ui::Screen::size();
    const auto background = UIColor::colorWithRedi(239, 240, 241);
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight});
    scrollView->setBackgroundColor(background);
    view()->addSubview(scrollView);
    // A little room between the bar and the first line of boxes.
    tagView = std::make_shared<ui::View>(ui::Rect{0, kTagTop, screen.width, 0});
    scrollView->addSubview(tagView);

    actionView = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, kPanelHeight});
    actionView->setBackgroundColor(background);
    // The panel sits inside the scroll view, so its position is in content coordinates and it
    // scrolls along with the boxes.
    scrollView->addSubview(actionView);

    tagTF = std::make_shared<ui::TextField>(ui::Rect{10, 30, screen.width - 115, 40});
    tagTF->setBackgroundColor(ui::Color::white());
    tagTF->setBorderColor(tagBlue());
    tagTF->setBorderWidth(0.5);
    tagTF->setCornerRadius(3);
    tagTF->setPlaceholder("请输入你想添加的标签");
    tagTF->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    tagTF->returnKeyType = ui::ReturnKeyType::Done;
    tagTF->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    actionView->addSubview(tagTF);

    std::weak_ptr<QHEditTagViewController> weakSelf =
        std::static_pointer_cast<QHEditTagViewController>(shared_from_this());
    auto add = std::make_shared<ui::Button>(ui::Rect{screen.width - 95, 30, 85, 40});
    add->setBackgroundColor(tagBlue());
    add->setTitle("添加标签", ui::ControlStateNormal);
    add->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    add->setCornerRadius(4);
    add->addTarget([weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->addBtnClick();
    }, ui::TouchUpInside);
    actionView->addSubview(add);

    auto line = std::make_shared<ui::View>(ui::Rect{10, 79.5, screen.width - 20, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(204, 204, 204));
    actionView->addSubview(line);

    auto finish = std::make_shared<ui::Button>(ui::Rect{10, 90, screen.width - 20, 50});
    finish->setBackgroundColor(tagBlue());
    finish->setTitle("完成", ui::ControlStateNormal);
    finish->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    finish->setCornerRadius(4);
    finish->addTarget([weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->finishBtnClick();
    }, ui::TouchUpInside);
    actionView->addSubview(finish);

    // Run once with no tags, so the panel already stands at its place while the request is under
    // way.
    refreshTagView();
    loadTags();
}

void QHEditTagViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    // The field is created in viewDidLoad, so it is checked in case the page goes away without
    // having loaded its view.
    if (tagTF) tagTF->resignFirstResponder();
}

void QHEditTagViewController::loadTags() {
    auto user = currentUser();
    Json parameters = {{"userid", user->userid.value_or("")}, {"password", user->password.value_or("")}};
    // Lets finishBtnClick tell a request still running from one that has ended without a list,
    // which it then repeats.
    loading_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在请求数据"), view());
    std::weak_ptr<QHEditTagViewController> weakSelf =
        std::static_pointer_cast<QHEditTagViewController>(shared_from_this());
    track(HTTPManager::getInsureTags(
        parameters,
        [weakSelf](bool, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->loading_ = false;
            // The answer replaces the shown list. Anything but an array counts as an empty list,
            // and entries that can't be turned into text are skipped.
            self->tagArray.clear();
            if (data.is_array())
                for (const auto& tag : data)
                    if (auto text = json_convert::toText(tag)) self->tagArray.push_back(*text);
            self->loaded_ = true;
            // Stored before the new tags are joined in, so the kept copy holds what the server has
            // and not additions that are still unsaved.
            self->storeTags();
            // Tags added while the list could not be read stay, after the saved ones.
            for (const auto& tag : self->newTagArray)
                if (std::find(self->tagArray.begin(), self->tagArray.end(), tag) == self->tagArray.end())
                    self->tagArray.push_back(tag);
            self->refreshTagView();
        },
        failedRequest(weakSelf, &QHEditTagViewController::loading_)));
}

void QHEditTagViewController::storeTags() {
    Json list = Json::array();
    for (const auto& tag : tagArray) list.push_back(tag);
    core::UserDefaults::standard().setObject(tagsKey(), list);
}

void QHEditTagViewController::showAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("确定"));
    alert->show();
}

void QHEditTagViewController::addBtnClick() {
    // Puts the panel back to its resting place first, because the refusals below return without
    // reaching refreshTagView.
    slidePanel(kTagTop + tagView->frame().height);
    // Counted before the new tag is added, so with a limit of five a fifth tag still goes in and a
    // sixth is refused.
    const size_t count = tagArray.size();
    if (limit_->refuses(count)) return;
    if (currentUser()->agent_level >= 1 && count >= kCertifiedLimit) {
        showAlert("最多只能添加5个标签");
        return;
    }
    const std::string text = tagTF->text();
    // The length is in UTF-16 units: a common Chinese character counts as one, a character outside
    // the basic plane as two.
    if (ui::utf16Length(text) > kMaxUnits) {
        showAlert("标签不能超过10个汉字");
        return;
    }
    if (!notEmpty(text)) {
        showAlert("请输入标签");
        return;
    }
    tagArray.push_back(text);
    // Recorded a second time so that the addition survives a list arriving later, and so that
    // finishBtnClick knows there is something new.
    newTagArray.push_back(text);
    refreshTagView();
}

// Takes out every entry equal to the tag, not just one. The argument must not refer to an element
// of either array, since erasing moves the elements while they are still being compared with it.
void QHEditTagViewController::removeTag(const std::string& tag) {
    std::erase(tagArray, tag);
    std::erase(newTagArray, tag);
    refreshTagView();
}

void QHEditTagViewController::refreshTagView() {
    // A copy of the list, so taking boxes out of the view doesn't disturb the loop.
    const auto boxes = tagView->subviews();
    for (const auto& box : boxes) box->removeFromSuperview();
    const auto screen = ui::Screen::size();
    const auto frames = layoutTags(tagArray, view()->frame().width, screen.width);
    std::weak_ptr<QHEditTagViewController> weakSelf =
        std::static_pointer_cast<QHEditTagViewController>(shared_from_this());
    for (size_t i = 0; i < frames.size(); ++i) {
        auto box = std::make_shared<ui::Label>(frames[i]);
        box->setText("  " + tagArray[i]);
        box->setBackgroundColor(ui::Color::white());
        box->setTextColor(ui::Color::black());
        box->setFont(ui::Font::named(UIFont::kAppFontName, 14));
        box->setBorderColor(tagBlue());
        box->setBorderWidth(0.5);
        box->setCornerRadius(3);
        box->setUserInteractionEnabled(true);
        auto remove = std::make_shared<ui::Button>(ui::Rect{frames[i].width - kBoxHeight, 0, kBoxHeight, kBoxHeight});
        remove->setImage(render::Image::named("common_delet"), ui::ControlStateNormal);
        // The box owns the button and the button owns this handler, so a strong pointer to the box
        // would form a ring that is never freed.
        std::weak_ptr<ui::Label> weakBox = box;
        remove->addTarget([weakSelf, weakBox](ui::Control&) {
            auto self = weakSelf.lock();
            auto label = weakBox.lock();
            // The box's text less its two leading spaces is the tag.
            if (self && label) self->removeTag(label->text().substr(std::min<size_t>(2, label->text().size())));
        }, ui::TouchUpInside);
        box->addSubview(remove);
        tagView->addSubview(box);
    }
    // The last frame is always on the lowest line, so its top plus one line height is the height
    // of the whole area. With no tags the area has no height and the panel moves up to kTagTop.
    const double height = frames.empty() ? 0 : frames.back().y + kLineHeight;
    auto frame = tagView->frame();
    frame.height = height;
    tagView->setFrame(frame);
    auto panel = actionView->frame();
    panel.y = kTagTop + height;
    actionView->setFrame(panel);
    scrollView->setContentSize({screen.width, kTagTop + height + kPanelHeight});
    // Runs on every refresh, so the field is also emptied when a tag is removed or the server's
    // list arrives.
    tagTF->setText("");
}

// Changes only the panel's y and leaves the boxes and the content size alone, so the move can be
// undone by sliding back to kTagTop plus the area's height.
void QHEditTagViewController::slidePanel(double y) {
    std::weak_ptr<ui::View> panel = actionView;
    ui::animate(kSlide, [panel, y] {
        if (auto view = panel.lock()) {
            auto frame = view->frame();
            frame.y = y;
            view->setFrame(frame);
        }
    });
}

void QHEditTagViewController::textFieldDidBeginEditing(ui::TextField&) {
    const double limit = ui::Screen::size().height - kKeyboardHeight;
    const auto& panel = actionView->frame();
    // Converts the panel's lower edge from content to screen coordinates. With the panel at 210,
    // 150 high and nothing scrolled, the edge is at 424. On a screen 568 high the limit is 352, so
    // the panel moves up by 72 to 138.
    const double bottom = kBarHeight + panel.y + panel.height - scrollView->contentOffset().y;
    if (bottom > limit) slidePanel(panel.y - (bottom - limit));
}

bool QHEditTagViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    slidePanel(kTagTop + tagView->frame().height);
    return false;
}

void QHEditTagViewController::finishBtnClick() {
    // Until the server's list arrived, a save would replace it with what this visit added.
    if (!loaded_) {
        // With nothing added there is nothing to lose, so the page can close without the server's
        // list.
        if (newTagArray.empty()) {
            popView();
            return;
        }
        if (!loading_) loadTags();
        ui::ViewPtr over = view()->window();
        ui::ProgressHUD::showNotice(over ? over : view(), kUnreadTagsNotice);
        return;
    }
    // With no additions the page closes at once, yet the save below still goes out, because
    // removals are not recorded in `newTagArray`.
    if (newTagArray.empty()) popView();
    if (saving_) return;
    saving_ = true;
    Json list = Json::array();
    for (const auto& tag : tagArray) list.push_back(tag);
    auto user = currentUser();
    Json parameters = {{"userid", user->userid.value_or("")},
                       {"password", user->password.value_or("")},
                       {"tags", JsonData::jsonStringForObj(list).value_or("[]")}};
    std::weak_ptr<QHEditTagViewController> weakSelf =
        std::static_pointer_cast<QHEditTagViewController>(shared_from_this());
    // Taken now and not in the answer, so the list is stored under the user who sent it even if
    // the current user changes meanwhile.
    const std::string key = tagsKey();
    (void)HTTPManager::addInsureTags(
        parameters,
        [weakSelf, key, list](bool, const api::Message&) {
            // Done before the page is looked up: the page may already be closed, as after a visit
            // that only removed tags, and the kept copy must still follow the save.
            core::UserDefaults::standard().setObject(key, list);
            auto self = weakSelf.lock();
            if (!self) return;
            self->saving_ = false;
            HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("添加保险标签成功"), 1, self->view());
            std::weak_ptr<QHEditTagViewController> again = self;
            // The page stays for the second in which the message shows. The weak pointer means the
            // delay doesn't hold on to a page that has been closed by then.
            dispatch::after(1, [again] {
                if (auto screen = again.lock()) screen->popView();
            });
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Cleared whether or not a message is shown, so the user can press the button again
            // after a failure.
            self->saving_ = false;
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

void QHEditTagViewController::popView() {
    // finishBtnClick can call this twice in one visit, at once and again after the save. Without
    // the flag the second call could close the page underneath. The flag is set only once there is
    // a navigation controller to pop from.
    if (popped_) return;
    auto navigation = navigationController();
    if (!navigation) return;
    popped_ = true;
    navigation->popViewController(true);
}
