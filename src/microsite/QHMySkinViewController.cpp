/*
 * Shows the agent's own skins in the shared grid and applies one when its use button is tapped.
 * The tap travels from the button's tag to changeMySkinByThemeId and on to applySkin, whose
 * success callback re-marks the records, stores the skin's name, posts the change and opens the
 * agent's site. On failure the table is reloaded from the unchanged records.
 */
#include "microsite/QHMySkinViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "microsite/QHSkinStoreCell.h"
#include "microsite/SkinApply.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"

void QHMySkinViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我的皮肤");
    view()->setBackgroundColor(ui::Color::white());
    buildGrid(64);
}

std::shared_ptr<QHSkinStoreCell> QHMySkinViewController::makeCell() { return std::make_shared<QHMySkinCell>(); }

double QHMySkinViewController::rowHeight() const { return QHMySkinCell::cellForHeight(); }

void QHMySkinViewController::connectRow(QHSkinStoreCell& cell, int64_t row) {
    SkinGridScreen::connectRow(cell, row);
    auto* mine = dynamic_cast<QHMySkinCell*>(&cell);
    // A cell of another class has no use buttons, so it keeps just the wiring the base class gave
    // it.
    if (!mine) return;
    std::weak_ptr<QHMySkinViewController> weakSelf =
        std::static_pointer_cast<QHMySkinViewController>(shared_from_this());
    for (size_t column = 0; column < 3; ++column) {
        auto& button = mine->actionBtns[column];
        // Cells are reused, so the earlier targets are removed first; otherwise one tap would run
        // the action once per time the row was connected.
        button->removeAllTargets();
        button->addTarget([weakSelf](ui::Control& sender) {
            // The weak pointer keeps a button from holding the screen that owns it alive.
            if (auto self = weakSelf.lock()) self->actionBtnClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
    }
}

void QHMySkinViewController::actionBtnClick(ui::Button& button) {
    // Selecting the button before the request also stops a second tap on it from sending the same
    // request again.
    if (button.isSelected()) return;
    button.setSelected(true);
    // The button's tag carries the theme id, not a row or column.
    changeMySkinByThemeId(button.tag());
}

void QHMySkinViewController::changeMySkinByThemeId(int64_t themeId) {
    // The record is copied before the request, so its name is still at hand if the screen is gone
    // when the answer comes.
    Json applied;
    for (const auto& record : dataArray())
        if (longValue(record, "theme_id") == themeId) applied = record;
    std::weak_ptr<QHMySkinViewController> weakSelf =
        std::static_pointer_cast<QHMySkinViewController>(shared_from_this());
    applySkin(
        themeId, view(),
        [weakSelf, themeId, applied]() mutable {
            auto self = weakSelf.lock();
            if (self) {
                // Exactly the records with the chosen id get isdefault 1: with themes 3 and 7 and
                // a tap on 7, theme 3 becomes 0 and theme 7 becomes 1. Values that aren't objects
                // pass through untouched.
                self->markRecords([&](const Json& record) {
                    if (!record.is_object()) return record;
                    Json marked = record;
                    const bool chosen = longValue(record, "theme_id") == themeId;
                    marked["isdefault"] = chosen ? 1 : 0;
                    if (chosen) {
                        // Refreshes the copy taken earlier, so the notification carries the record
                        // with its new mark.
                        applied = marked;
                        GlobalModel::setValue(strValue(marked, "name", ""), "skin_name");
                    }
                    return marked;
                });
            } else {
                // The screen went while the request ran: the skin is applied all the same.
                if (applied.is_object()) applied["isdefault"] = 1;
                GlobalModel::setValue(strValue(applied, "name", ""), "skin_name");
            }
            // Posted after skin_name is stored, so an observer reading the name finds the new one.
            // It goes out whether or not the screen still exists.
            core::NotificationCenter::defaultCenter().post(kSkinChangedNotification, Json::array({applied}));
            if (self) QHHelper::pushMyVemoKvtVCWithNavigation(self->navigationController());
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The tapped button showed "正在使用" ahead of the answer; the list says what is in use.
            self->table->reloadData();
        });
}
