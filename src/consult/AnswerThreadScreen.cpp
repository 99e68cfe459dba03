/*
 * Runs the life of an answer thread: a paged table asks for pages, a reply box is made on demand,
 * and a reply's outcome leads back to one of the two. PagedList calls back with a page number,
 * which goes to the subclass's loadDetailData. The callbacks made here hold the screen weakly and
 * do nothing once it is gone, so a late answer neither keeps it alive nor touches it.
 */
#include "consult/AnswerThreadScreen.h"

#include "consult/ConsultScreenParts.h"
#include "foundation/HdMsgBox.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Screen.h"

namespace {
constexpr double kBarHeight = 64;
}  // namespace

AnswerThreadScreen::AnswerThreadScreen(PagedList::Options options) : answers_(options) {}

// Needs a screen already owned by a shared_ptr, so it can't run in the constructor, and navView
// must be in the view, since the table is inserted below it.
void AnswerThreadScreen::buildAnswersTable() {
    const auto screen = ui::Screen::size();
    table = makePagedTable(shared_from_this(), {0, kBarHeight, screen.width, screen.height - kBarHeight});
    view()->insertSubviewBelow(table, navView);
    auto self = std::static_pointer_cast<AnswerThreadScreen>(shared_from_this());
    std::weak_ptr<AnswerThreadScreen> weak = self;
    answers_.attach(table, [weak](int64_t page) {
        if (auto thread = weak.lock()) thread->loadDetailData(page);
    });
    // The wait ends when firstAnswered_ turns true, or when the screen is gone, so a closed screen
    // doesn't hold it up.
    ui::PendingContent::add(self, [weak] {
        auto thread = weak.lock();
        return !thread || thread->firstAnswered_;
    });
}

std::shared_ptr<QHReadReplyView> AnswerThreadScreen::replyView() {
    if (!replyView_) {
        replyView_ = QHReadReplyView::make({0, 0, ui::Screen::size().width, 160}, kReplyMaxCount);
        // Cast down to this class first, then up to the delegate base, because shared_from_this
        // yields a pointer to another base.
        replyView_->delegate = std::static_pointer_cast<QHReadReplyViewDelegate>(
            std::static_pointer_cast<AnswerThreadScreen>(shared_from_this()));
    }
    replyView_->editView()->becomeFirstResponder();
    return replyView_;
}

void AnswerThreadScreen::loadNewTableData() { answers_.refresh(); }

void AnswerThreadScreen::loadMoreTableData() { answers_.loadMore(); }

void AnswerThreadScreen::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    if (replyView_) replyView_->addKeyBordObserveNotification();
}

void AnswerThreadScreen::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    if (replyView_) replyView_->removeKeyBordObserveNotification();
}

std::function<void()> AnswerThreadScreen::replySentBlock() {
    std::weak_ptr<AnswerThreadScreen> weak = std::static_pointer_cast<AnswerThreadScreen>(shared_from_this());
    return [weak] {
        auto thread = weak.lock();
        if (!thread) return;
        // The progress display goes before the reload starts, as the reply itself is done by then.
        HdMsgBox::sharedInstance()->hideAllHUDsInView(thread->view());
        thread->answers_.refresh();
    };
}

api::FailBlock AnswerThreadScreen::replyFailedBlock(const std::string& text) {
    std::weak_ptr<AnswerThreadScreen> weak = std::static_pointer_cast<AnswerThreadScreen>(shared_from_this());
    return [weak, text](bool, const api::Message& message) {
        auto thread = weak.lock();
        if (!thread) return;
        thread->showHttpRequestFailMessage(message);
        // Tests the member instead of calling replyView(), which would make a box and take the
        // keyboard just to report a failure.
        if (thread->replyView_) thread->replyView_->editView()->setText(text);
    };
}
