/*
 * Has the server create a proposal as the screen loads, lets the agent edit it row by row, then
 * saves it and opens the preview. The creation reply goes into dataDic, from which initDictionary
 * derives contentArray and dictionary, the parameters of the later save. Row buttons open other
 * screens that answer through delegate methods; each answer changes that state and reloads the
 * table. contentSelectIndex ties a text or picture answer to its block, so it is set before the
 * other screen opens. Saving and comparing both need a planid from the creation reply.
 */
#include "plans/QHPlanPreviewEditorViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanEditorCells.h"
#include "plans/QHPlanInformationDetailViewController.h"
#include "plans/QHPlanPreViewViewController.h"
#include "foundation/QHHelper.h"

namespace {

// Name, theme and information come before the content blocks, feature and video after them. With 2
// blocks there are 7 sections: the blocks are 3 and 4, the feature is 5 and the video 6.
constexpr int64_t kFixedSections = 5;
constexpr const char* kCreationFailed = "计划书生成失败，请返回重试";

}  // namespace

// The default covers 0, the style initDictionary starts with, and also any number not listed.
std::string QHPlanPreviewEditorViewController::themeName(int64_t colorStyle) {
    switch (colorStyle) {
        case 1: return "平安绿";
        case 2: return "幸福黄";
        case 3: return "吉橙色";
        default: return "宁静蓝";
    }
}

// A value of the wrong JSON type is dropped and the member keeps what it had, so later code can
// rely on an object and two arrays.
void QHPlanPreviewEditorViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "planPersonDict" && value.is_object()) planPersonDict = value;
    else if (key == "planDictArray" && value.is_array()) planDictArray = value;
    else if (key == "selectClauses" && value.is_array()) selectClauses = value;
}

void QHPlanPreviewEditorViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("计划书预览编辑");
    // Empty containers of the right type let the table draw before the server replies: with no
    // blocks it shows just the five fixed sections.
    dataDic = Json::object();
    dictionary = currentUser()->mustParameters();
    contentArray = Json::array();
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHPlanPreviewEditorViewController>(shared_from_this());

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 60}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    // The table gets weak pointers, because the screen owns it and strong ones would form a cycle.
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    // Sent after the table is made, since the success callback reloads it without a null check.
    sendCreation();

    auto bar = plans::bottomBar(60);
    // The comparison button exists just for send type 1; otherwise contrastButton isn't set here
    // and the create button takes the full width.
    if (currentUser()->planSendType == 1) {
        const double half = screen.width / 2;
        contrastButton = plans::blueButton({10, 10, half - 20, 40}, "条款对比");
        plans::onTap(contrastButton, self, [](ui::ViewController& page, ui::Button&) {
            static_cast<QHPlanPreviewEditorViewController&>(page).contrastBtnClick();
        });
        bar->addSubview(contrastButton);
        expressButton = plans::blueButton({half + 10, 10, half - 20, 40}, "生成计划书");
    } else {
        expressButton = plans::blueButton({10, 10, screen.width - 20, 40}, "生成计划书");
    }
    plans::onTap(expressButton, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHPlanPreviewEditorViewController&>(page).expressBtnClick();
    });
    bar->addSubview(expressButton);
    view()->addSubview(bar);
}

void QHPlanPreviewEditorViewController::sendCreation() {
    // Parameters carried over from earlier screens win when they are a non-empty object; otherwise
    // the user's own parameters are the base.
    const Json base = chainParameters.is_object() && !chainParameters.empty() ? chainParameters
                                                                               : currentUser()->mustParameters();
    const Json parameters = plans::proposalParameters(base, planPersonDict, selectClauses, planDictArray);
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // The request may outlive the screen, so the callbacks lock a weak pointer and do nothing when
    // it has gone.
    std::weak_ptr<QHPlanPreviewEditorViewController> weak =
        std::static_pointer_cast<QHPlanPreviewEditorViewController>(shared_from_this());
    (void)HTTPManager::v3PlanCustom(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // update merges the reply into dataDic, overwriting equal keys, and throws on anything
            // but an object, hence the check.
            if (data.is_object()) self->dataDic.update(data);
            // A reply can succeed and still lack a planid. The reason is kept so that the bottom
            // buttons can show it when tapped later.
            if (!self->hasProposal()) self->noProposalReason_ = kCreationFailed;
            // Has to run before the reload, because the table counts and draws its sections from
            // contentArray and dictionary.
            self->initDictionary();
            self->table->reloadData();
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // Without a proposal nothing here can be saved: the agent learns why.
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // An absent or empty server message falls back to the fixed text. The reason is stored
            // even when shown is false, so a later tap on a bottom button can still explain the
            // failure.
            self->noProposalReason_ = message && notEmpty(*message) ? *message : kCreationFailed;
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

// Resets the edit state from the creation reply. Keys not named here, such as the user's
// parameters set in viewDidLoad, stay in dictionary and go along with the save.
void QHPlanPreviewEditorViewController::initDictionary() {
    contentArray = Json::array();
    // A null result simply gives no rounds, leaving contentArray an empty array.
    for (const auto& block : arrayValue(dataDic, "v3_content")) contentArray.push_back(block);
    dictionary["planid"] = plans::textOf(dataDic, "planid");
    dictionary["planname"] = plans::textOf(dataDic, "planname");
    dictionary["color_style"] = 0;
    dictionary["theme_img"] = "";
    dictionary["plan_feature"] = "";
    dictionary["video_url"] = "";
    // The video row shows video_title as it is, so this prompt stands there until a video is
    // picked.
    dictionary["video_title"] = "点击添加保险视频";
    writeContent();
}

// The save sends the blocks as JSON text, not as contentArray itself. Each change to a block has
// to be followed by this call, or the old text would be saved. If no text can be made, an empty
// array is sent.
void QHPlanPreviewEditorViewController::writeContent() {
    dictionary["content"] = JsonData::jsonStringForObj(contentArray).value_or("[]");
}

// A planid is the sole sign that the server has created the proposal; expressBtnClick and
// contrastBtnClick stop without it.
bool QHPlanPreviewEditorViewController::hasProposal() const { return notEmpty(plans::textOf(dataDic, "planid")); }

std::string QHPlanPreviewEditorViewController::planidText() const { return plans::textOf(dataDic, "planid"); }

// ---- Rows

int64_t QHPlanPreviewEditorViewController::numberOfSections(ui::TableView&) {
    return static_cast<int64_t>(contentArray.size()) + kFixedSections;
}

int64_t QHPlanPreviewEditorViewController::numberOfRows(ui::TableView&, int64_t) { return 1; }

double QHPlanPreviewEditorViewController::heightForHeader(ui::TableView&, int64_t section) { return section == 0 ? 10 : 5; }

double QHPlanPreviewEditorViewController::heightForFooter(ui::TableView&, int64_t) { return 5; }

// The section ranges have to agree with those in cellForRow, or a row gets another row's height.
// With no blocks the range from 3 up to 3 is empty, and section 3 is the feature row.
double QHPlanPreviewEditorViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const int64_t blocks = static_cast<int64_t>(contentArray.size());
    const int64_t section = indexPath.section;
    if (section == 2) return QHPlanEditInformationCell::cellForHeight();
    if (section >= 3 && section < blocks + 3) return QHPlanEditContentCell::cellForHeight(contentArray[section - 3]);
    if (section == blocks + 3) return QHPlanEditFeatureCell::cellForHeight(plans::textOf(dictionary, "plan_feature"));
    return 45;
}

// Picks the cell by section, in rising order, so each test can rely on the earlier ones having
// returned. Tap handlers are attached just when a cell is made, because a reused cell still has
// them; texts and tags are set on each call, because a reused cell carries those of its former
// row.
ui::TableViewCellPtr QHPlanPreviewEditorViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const int64_t blocks = static_cast<int64_t>(contentArray.size());
    const int64_t section = indexPath.section;
    auto self = shared_from_this();
    using Page = QHPlanPreviewEditorViewController;

    if (section == 0) {
        auto cell = std::dynamic_pointer_cast<QHPlanTextFieldCell>(tableView.dequeueReusableCell("QHPlanTextFieldCell"));
        if (!cell) {
            cell = QHPlanTextFieldCell::make();
            plans::onTap(cell->editorBtn, self, [](ui::ViewController& page, ui::Button& sender) {
                static_cast<Page&>(page).titleBtnClick(sender);
            });
        }
        cell->editorTextField->setText(plans::textOf(dictionary, "planname"));
        return cell;
    }
    if (section == 1) {
        auto cell = std::dynamic_pointer_cast<QHPlanEditLabelCell>(tableView.dequeueReusableCell("QHPlanEditLabelCell"));
        if (!cell) {
            cell = std::make_shared<QHPlanEditLabelCell>();
            plans::onTap(cell->editorBtn, self, [](ui::ViewController& page, ui::Button&) {
                static_cast<Page&>(page).themeBgEditBtnClick();
            });
        }
        cell->editorLabel->setText("主题背景:" + themeName(longValue(dictionary, "color_style")));
        return cell;
    }
    if (section == 2) {
        auto cell = std::dynamic_pointer_cast<QHPlanEditInformationCell>(
            tableView.dequeueReusableCell("QHPlanEditInformationCell"));
        if (!cell) {
            cell = std::make_shared<QHPlanEditInformationCell>();
            plans::onTap(cell->detailBtn, self, [](ui::ViewController& page, ui::Button&) {
                static_cast<Page&>(page).InformationdetailBtnClick();
            });
        }
        // Anything other than the male value, a missing one included, is shown with the female
        // form.
        cell->updateData(dataDic, plans::textOf(planPersonDict, "sex") == "男" ? "男士" : "女士");
        return cell;
    }
    if (section < blocks + 3) {
        auto cell = std::dynamic_pointer_cast<QHPlanEditContentCell>(tableView.dequeueReusableCell("QHPlanEditContentCell"));
        if (!cell) {
            cell = std::make_shared<QHPlanEditContentCell>();
            plans::onTap(cell->editorBtn, self, [](ui::ViewController& page, ui::Button& sender) {
                static_cast<Page&>(page).contentEditorBtnClick(sender.tag());
            });
            plans::onTap(cell->pictureBtn, self, [](ui::ViewController& page, ui::Button& sender) {
                static_cast<Page&>(page).contentPictureBtnBtnClick(sender.tag());
            });
        }
        cell->updateData(contentArray[section - 3]);
        // Tags count blocks from 1, while contentArray counts from 0. Section 4 shows
        // contentArray[1] and gets tag 2, which the tap methods turn back into index 1. Tag 0
        // stays free, as contentSelectIndex uses 0 for the feature text.
        cell->editorBtn->setTag(section - 2);
        cell->pictureBtn->setTag(section - 2);
        return cell;
    }
    if (section == blocks + 3) {
        auto cell = std::dynamic_pointer_cast<QHPlanEditFeatureCell>(tableView.dequeueReusableCell("QHPlanEditFeatureCell"));
        if (!cell) {
            cell = std::make_shared<QHPlanEditFeatureCell>();
            plans::onTap(cell->editorBtn, self, [](ui::ViewController& page, ui::Button&) {
                static_cast<Page&>(page).featureEditorBtnClick();
            });
        }
        cell->updataData(plans::textOf(dictionary, "plan_feature"));
        return cell;
    }
    // What is left is the last section, the video row.
    auto cell = std::dynamic_pointer_cast<QHPlanEditVideoUrlCell>(tableView.dequeueReusableCell("QHPlanEditVideoUrlCell"));
    if (!cell) {
        cell = std::make_shared<QHPlanEditVideoUrlCell>();
        plans::onTap(cell->addBtn, self, [](ui::ViewController& page, ui::Button&) {
            static_cast<Page&>(page).videoUrladdBtnClick();
        });
    }
    cell->updataData(plans::textOf(dictionary, "video_title"));
    return cell;
}

// ---- Row actions

void QHPlanPreviewEditorViewController::titleBtnClick(ui::Button& sender) {
    // The tapped button is the one inside the name cell, so the cell, and with it the typed text,
    // is found by starting from the button's superview.
    auto cell = std::dynamic_pointer_cast<QHPlanTextFieldCell>(findTableViewCell(sender.superview()));
    // Editing just began: the field already shows the stored name, and a reload now would take
    // the keyboard away again.
    if (cell && cell->editorTextField->isEditing()) return;
    if (cell) {
        const std::string name = cell->editorTextField->text();
        // An empty name isn't stored: the old one stays in dictionary, and the reload below puts
        // it back into the field.
        if (notEmpty(name)) dictionary["planname"] = name;
        else HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请为您的计划书起一个名称"), 1.0, view());
    }
    table->reloadData();
}

// Opens the theme screen with the current colour and picture, so it can start from them. The
// answer comes back through planEditThemeBgViewControllerUpdataSelectColorNum.
void QHPlanPreviewEditorViewController::themeBgEditBtnClick() {
    auto self = std::dynamic_pointer_cast<QHPlanEditThemeBgViewControllerDelegate>(shared_from_this());
    QHHelper::pushScreenNamed("QHPlanEditThemeBgViewController", navigationController(), {{"planid", planidText()},
                            {"selectColorNum", longValue(dictionary, "color_style")},
                            {"selectPicUrl", plans::textOf(dictionary, "theme_img")}}, [self](const ui::ViewControllerPtr& screen) {
                               // The screen is opened by name, so its class isn't known here; the
                               // cast finds out whether it takes a delegate, and one that doesn't
                               // gets none.
                               if (auto taker = std::dynamic_pointer_cast<QHPlanEditThemeBgDelegateTaker>(screen))
                                   taker->setPlanEditThemeBgDelegate(self);
                           });
}

void QHPlanPreviewEditorViewController::InformationdetailBtnClick() {
    auto detail = std::make_shared<QHPlanInformationDetailViewController>();
    detail->dataArray = arrayValue(dataDic, "clauselist");
    // Keeps dataArray an array even when the reply had no clause list.
    if (detail->dataArray.is_null()) detail->dataArray = Json::array();
    detail->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

void QHPlanPreviewEditorViewController::contentEditorBtnClick(int64_t tag) {
    // Valid tags run from 1 to the number of blocks. A tag outside that range would index past
    // contentArray, so the tap is ignored.
    if (tag < 1 || tag > static_cast<int64_t>(contentArray.size())) return;
    const Json& block = contentArray[tag - 1];
    // Remembers the block for planEditContentControllerContent, which receives the new text but
    // not the block it belongs to.
    contentSelectIndex = tag;
    auto editor = std::make_shared<QHPlanEditContentController>();
    editor->myTitle = plans::textOf(block, "f_name");
    editor->content = plans::textOf(block, "content");
    editor->delegate = std::dynamic_pointer_cast<QHPlanEditContentControllerDelegate>(shared_from_this());
    editor->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

void QHPlanPreviewEditorViewController::contentPictureBtnBtnClick(int64_t tag) {
    if (tag < 1 || tag > static_cast<int64_t>(contentArray.size())) return;
    const Json& block = contentArray[tag - 1];
    // planPicChooseViewControllerPicUrl gets just an address, so the block has to be remembered
    // here. The picType of 1 passed below turns on the library row and the delete button in the
    // chooser.
    contentSelectIndex = tag;
    auto self = std::dynamic_pointer_cast<QHPlanPicChooseViewControllerDelegate>(shared_from_this());
    QHHelper::pushScreenNamed("QHPlanPicChooseViewController", navigationController(), {{"planid", planidText()}, {"picUrl", plans::textOf(block, "f_img")}, {"picType", 1}}, [self](const ui::ViewControllerPtr& screen) {
                               if (auto taker = std::dynamic_pointer_cast<QHPlanPicChooseDelegateTaker>(screen))
                                   taker->setPlanPicChooseDelegate(self);
                           });
}

void QHPlanPreviewEditorViewController::featureEditorBtnClick() {
    // 0 sends the answer to plan_feature instead of a block; the same editor screen and delegate
    // method serve both.
    contentSelectIndex = 0;
    auto editor = std::make_shared<QHPlanEditContentController>();
    editor->myTitle = "计划书特点";
    editor->content = plans::textOf(dictionary, "plan_feature");
    editor->delegate = std::dynamic_pointer_cast<QHPlanEditContentControllerDelegate>(shared_from_this());
    editor->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

// Needs no contentSelectIndex, since there is one video per proposal and its answer has a delegate
// method of its own.
void QHPlanPreviewEditorViewController::videoUrladdBtnClick() {
    auto self = std::dynamic_pointer_cast<QHPlanVideoChooseViewControllerDelegate>(shared_from_this());
    QHHelper::pushScreenNamed("QHPlanVideoChooseViewController", navigationController(), {{"planid", planidText()}}, [self](const ui::ViewControllerPtr& screen) {
                               if (auto taker = std::dynamic_pointer_cast<QHPlanVideoChooseDelegateTaker>(screen))
                                   taker->setPlanVideoChooseDelegate(self);
                           });
}

// ---- Delegate answers

void QHPlanPreviewEditorViewController::planEditContentControllerContent(const std::string& content) {
    // Sorts the answer by contentSelectIndex: 0 is the feature text, and 2 would be
    // contentArray[1]. An index past the end, or an entry that isn't an object, changes nothing
    // but still reloads the table.
    if (contentSelectIndex == 0) {
        dictionary["plan_feature"] = content;
    } else if (contentSelectIndex <= static_cast<int64_t>(contentArray.size()) &&
               contentArray[contentSelectIndex - 1].is_object()) {
        contentArray[contentSelectIndex - 1]["content"] = content;
        // dictionary holds a text copy of the blocks, which has to be made again after the change
        // above.
        writeContent();
    }
    table->reloadData();
}

void QHPlanPreviewEditorViewController::planEditThemeBgViewControllerUpdataSelectColorNum(int64_t colorNum,
                                                                                       const std::string& picUrl) {
    // Both values are plain entries of dictionary, so unlike a block change this needs no
    // writeContent. The reload renews the theme name in section 1.
    dictionary["color_style"] = colorNum;
    dictionary["theme_img"] = picUrl;
    table->reloadData();
}

void QHPlanPreviewEditorViewController::planPicChooseViewControllerPicUrl(const std::string& picUrl) {
    // Index 0 is refused here, because the feature text has no picture. The object check matters
    // too: indexing an array or a number by key would throw.
    if (contentSelectIndex >= 1 && contentSelectIndex <= static_cast<int64_t>(contentArray.size()) &&
        contentArray[contentSelectIndex - 1].is_object()) {
        // An empty address is stored like any other; that is how the chooser's delete button
        // clears the picture.
        contentArray[contentSelectIndex - 1]["f_img"] = picUrl;
        writeContent();
    }
    table->reloadData();
}

void QHPlanPreviewEditorViewController::planVideoChooseViewControllerVideoUrl(const std::string& videoUrl,
                                                                             const std::string& title) {
    // The title also becomes the text of the video row at the reload, replacing the prompt.
    dictionary["video_url"] = videoUrl;
    dictionary["video_title"] = title;
    table->reloadData();
}

// ---- Bottom buttons

void QHPlanPreviewEditorViewController::expressBtnClick() {
    // A second tap while a save is running is dropped, so it can't send another request or push a
    // second preview. Both callbacks clear the flag.
    if (saving_) return;
    // Until the server created the proposal there is nothing to save.
    if (!hasProposal()) return showHttpRequestFailMessage(noProposalReason_);
    // Set after the proposal check, since the early return there has no callback that would clear
    // it.
    saving_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在生成计划书"), view());
    std::weak_ptr<QHPlanPreviewEditorViewController> weak =
        std::static_pointer_cast<QHPlanPreviewEditorViewController>(shared_from_this());
    (void)HTTPManager::v3PlanUpdate(
        dictionary,
        [weak](bool, const api::Message&, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            self->saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            auto preview = std::make_shared<QHPlanPreViewViewController>();
            // The preview is fed from the creation reply kept in dataDic; the data of the update
            // reply isn't used. Edits reach the server through dictionary, not through dataDic.
            preview->dict = self->dataDic;
            preview->url = plans::textOf(self->dataDic, "url");
            preview->setHidesBottomBarWhenPushed(true);
            if (auto navigation = self->navigationController()) navigation->pushViewController(preview, true);
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared on failure too, so that the agent can tap again; the edits are still in
            // dictionary.
            self->saving_ = false;
            self->showHttpRequestFailMessage(message);
        });
}

void QHPlanPreviewEditorViewController::contrastBtnClick() {
    // The comparison screen needs the planid, so it opens only once the proposal exists; otherwise
    // the stored reason is shown. It doesn't save first, so edits not yet sent stay in this
    // screen.
    if (!hasProposal()) return showHttpRequestFailMessage(noProposalReason_);
    QHHelper::pushScreenNamed("QHPlanTermCompareViewController", navigationController(), {{"planid", planidText()},
                            {"myUrl", plans::textOf(dataDic, "url")},
                            {"planPersonDict", planPersonDict}});
}
