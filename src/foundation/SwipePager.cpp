/*
 * Turns the pages of a page container from button taps and swipes, keeping the selected button and
 * the mark in step. make() wires everything and shows the first page; later changes enter through
 * selectByTap() or swipe(), which select the button at once, animate the mark and page, and end in
 * finish(). Handlers and animation blocks hold the pager weakly, so they do nothing once it is
 * gone. pages_ is filled in make() and not changed afterwards, so an index checked at the start of
 * a change is still valid in its callbacks.
 */
#include "foundation/SwipePager.h"

#include "platform/ui/Animation.h"

std::shared_ptr<SwipePager> SwipePager::make(ui::ViewController& host, const ui::Rect& pageFrame,
                                             std::vector<ui::ButtonPtr> buttons, ui::ViewPtr mark,
                                             std::vector<ui::ViewControllerPtr> pages, Options options) {
    // The constructor is private, which rules out std::make_shared here.
    auto pager = std::shared_ptr<SwipePager>(new SwipePager());
    pager->buttons_ = std::move(buttons);
    pager->mark_ = std::move(mark);
    pager->pages_ = std::move(pages);
    pager->options_ = std::move(options);

    auto container = std::make_shared<ui::PageViewController>(ui::PageNavigationOrientation::Horizontal);
    pager->pageViewController_ = container;
    host.addChildViewController(container);
    container->view()->setFrame(pageFrame);
    host.view()->addSubview(container->view());
    container->didMoveToParentViewController(&host);
    if (!pager->pages_.empty())
        container->setViewControllers({pager->pages_.front()}, ui::PageDirection::Forward, false);

    // The pager owns the buttons and they own these handlers, so a strong capture would keep both
    // alive for good.
    std::weak_ptr<SwipePager> weak = pager;
    for (size_t i = 0; i < pager->buttons_.size(); ++i) {
        const auto& button = pager->buttons_[i];
        // A null button is skipped but keeps its place, so the others still match their pages:
        // with tagBase 1000, the button at index 2 gets tag 1002.
        if (!button)
            continue;
        button->setTag(pager->options_.tagBase + int64_t(i));
        button->setSelected(i == 0);
        button->addTarget(
            [weak, i](ui::Control&) {
                if (auto self = weak.lock())
                    self->selectByTap(int64_t(i));
            },
            ui::TouchUpInside);
    }
    if (pager->mark_ && !pager->buttons_.empty())
        pager->moveMark(0);

    if (pager->options_.swipes) {
        auto swipeView = pager->options_.swipeView ? pager->options_.swipeView : container->view();
        // One recogniser per direction, so each handler knows which way it was swiped without
        // having to ask.
        for (auto direction : {ui::SwipeLeft, ui::SwipeRight}) {
            auto recognizer = std::make_shared<ui::SwipeGestureRecognizer>([weak, direction](ui::GestureRecognizer& g) {
                if (g.state() != ui::GestureState::Ended)
                    return;
                if (auto self = weak.lock())
                    self->swipe(direction);
            });
            recognizer->direction = direction;
            swipeView->addGestureRecognizer(recognizer);
        }
    }
    return pager;
}

// Clears every other button in the same pass; an index that matches no button leaves them all
// unselected.
void SwipePager::selectButton(int64_t index) {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i])
            buttons_[i]->setSelected(int64_t(i) == index);
}

void SwipePager::moveMark(int64_t index) {
    if (!mark_)
        return;
    // A custom frame function takes over completely, and runs before the button checks below, so
    // it works even where a page has no button.
    if (options_.markFrameFor) {
        mark_->setFrame(options_.markFrameFor(index, mark_->frame()));
        return;
    }
    if (index < 0 || size_t(index) >= buttons_.size() || !buttons_[size_t(index)])
        return;
    const auto& button = buttons_[size_t(index)];
    auto center = mark_->center();
    // Only x changes: a button at x = 100 that is 80 wide puts the mark's centre at 140.
    center.x = button->frame().midX();
    mark_->setCenter(center);
}

void SwipePager::finish(int64_t index) {
    // Set before the callback, so a listener that reads currentPage() already sees the new page.
    currentPage_ = index;
    if (onPageChanged)
        onPageChanged(index);
}

void SwipePager::selectByTap(int64_t index) {
    if (index < 0 || size_t(index) >= pages_.size())
        return;
    selectButton(index);
    std::weak_ptr<SwipePager> weak = weak_from_this();
    ui::animate(
        options_.duration, [weak, index] {
            if (auto self = weak.lock())
                self->moveMark(index);
        },
        [weak, index](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // Compared when the mark's animation ends, not at the tap, so it uses whatever page is
            // current by then.
            auto direction = index < self->currentPage_ ? ui::PageDirection::Reverse : ui::PageDirection::Forward;
            // finish() waits for the page turn's own completion, so currentPage_ still names the
            // old page while the page is moving.
            self->pageViewController_->setViewControllers({self->pages_[size_t(index)]}, direction, true,
                                                          [weak, index](bool) {
                                                              if (auto again = weak.lock())
                                                                  again->finish(index);
                                                          });
        });
}

void SwipePager::swipe(ui::SwipeDirection direction) {
    if (pages_.empty())
        return;
    int64_t last = int64_t(pages_.size()) - 1;
    int64_t index = currentPage_;
    // With three pages, a left swipe on page 1 gives 2. On page 2 neither step applies and the
    // last test lets a left swipe through, so index stays 2 and the rest runs with the same page.
    if (direction == ui::SwipeLeft && index < last)
        ++index;
    else if (direction == ui::SwipeRight && index > 0)
        --index;
    else if (direction != ui::SwipeLeft && direction != ui::SwipeRight)
        return;
    selectButton(index);
    std::weak_ptr<SwipePager> weak = weak_from_this();
    ui::animate(
        options_.duration,
        [weak, index] {
            auto self = weak.lock();
            if (!self)
                return;
            self->moveMark(index);
            auto turn = index < self->currentPage_ ? ui::PageDirection::Reverse : ui::PageDirection::Forward;
            // Started inside the animation block so that mark and page move together; finish()
            // therefore hangs on that animation's completion, unlike in selectByTap().
            self->pageViewController_->setViewControllers({self->pages_[size_t(index)]}, turn, true);
        },
        [weak, index](bool) {
            if (auto self = weak.lock())
                self->finish(index);
        });
}
