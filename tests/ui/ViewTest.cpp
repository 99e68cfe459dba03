// The view tree: geometry, hierarchy, coordinates, hit testing, resizing.
#include <gtest/gtest.h>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace ui;

// Exercises the geometry value types first, then the view tree built from them. The geometry tests
// pin down edge rules, ordering and colour channels. The view tests build small trees with `make`,
// change frames, bounds, parents or flags, and check what the tree reports back. Several tests
// carry state from one step to the next, so their statements depend on their order; the
// table-driven ones that share views put those back to a known state before each case.
TEST(Geometry, RectEdgesAndContainment) {
    Rect r{10, 20, 100, 50};
    EXPECT_EQ(r.maxX(), 110);
    EXPECT_EQ(r.maxY(), 70);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {{{10, 20}, true}, {{109.9, 69.9}, true}, {{110, 30}, false}, {{50, 70}, false}, {{9.9, 30}, false}};
    for (auto& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(r.intersects({100, 60, 20, 20}));
    EXPECT_FALSE(r.intersects({110, 20, 10, 10}));  // touching edges do not meet
    // The overlap runs from the larger origin to the smaller far edge: x from 100 to 110 and y
    // from 60 to 70, hence 10 by 10.
    EXPECT_EQ(r.intersection({100, 60, 20, 20}), (Rect{100, 60, 10, 10}));
    // Rectangles that are apart yield the zero rectangle, not one with a negative size.
    EXPECT_EQ(r.intersection({500, 500, 1, 1}), Rect{});
}

TEST(Geometry, IndexPathOrdersBySectionThenRow) {
    EXPECT_LT((IndexPath{0, 5}), (IndexPath{1, 0}));
    EXPECT_LT((IndexPath{1, 0}), (IndexPath{1, 1}));
    // `forRow` takes the row first, while the braces take the section first, so row 3 of section 2
    // equals {2, 3}.
    EXPECT_EQ(IndexPath::forRow(3, 2), (IndexPath{2, 3}));
    EXPECT_EQ(IndexPath::forItem(4, 1).item(), 4);
}

TEST(Geometry, ColorFromHex) {
    Color c = Color::rgb(0x0088fb);
    EXPECT_DOUBLE_EQ(c.r, 0);
    // Each channel is its byte divided by 255, with red in the highest of the three bytes.
    EXPECT_DOUBLE_EQ(c.g, 0x88 / 255.0);
    EXPECT_DOUBLE_EQ(c.b, 0xfb / 255.0);
    EXPECT_DOUBLE_EQ(c.a, 1);
    EXPECT_EQ(Color::rgb(0xffffff, 0.4).a, 0.4);
    EXPECT_EQ(Color::clear().a, 0);
}

TEST(View, FrameBoundsAndCenterStayConsistent) {
    auto v = make<View>(Rect{10, 20, 100, 40});
    EXPECT_EQ(v->center(), (Point{60, 40}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 40}));
    // Moving the centre keeps the size, so the origin becomes 0 - 100/2 and 0 - 40/2.
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), (Rect{-50, -20, 100, 40}));
    // A new bounds size grows or shrinks the view about its centre: with the centre at (0, 0), 10
    // by 10 puts the origin at (-5, -5).
    v->setBounds({0, 0, 10, 10});
    EXPECT_EQ(v->frame(), (Rect{-5, -5, 10, 10}));
}

TEST(View, HierarchyOperationsKeepOrderAndParents) {
    auto root = make<View>();
    auto a = make<View>(), b = make<View>(), c = make<View>();
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubviewBelow(c, b);
    ASSERT_EQ(root->subviews(), (std::vector<ViewPtr>{a, c, b}));
    root->bringSubviewToFront(a);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, b, a}));
    // `c` is already a child here, so inserting it again moves it and must not list it twice.
    root->insertSubviewAbove(c, b);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{b, c, a}));
    root->sendSubviewToBack(a);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, b, c}));

    // Moving to another parent leaves the first.
    auto other = make<View>();
    other->addSubview(b);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, c}));
    EXPECT_EQ(b->superview(), other);
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_TRUE(other->subviews().empty());

    // A view never becomes its own ancestor.
    a->addSubview(root);
    // `a` is still a child of `root` at this point, so the add has to leave both ends of the
    // relation untouched.
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_TRUE(a->subviews().empty());
}

TEST(View, ViewWithTagSearchesDepthFirstIncludingItself) {
    auto root = make<View>();
    auto a = make<View>(), deep = make<View>(), b = make<View>();
    root->addSubview(a);
    a->addSubview(deep);
    root->addSubview(b);
    deep->setTag(7);
    b->setTag(7);
    root->setTag(1);
    // Both `deep` and `b` carry tag 7. The subtree of `a` is searched before its sibling `b`, so
    // `deep` wins; a level-by-level search would return `b`.
    EXPECT_EQ(root->viewWithTag(7), deep);
    EXPECT_EQ(root->viewWithTag(1), root);
    EXPECT_EQ(root->viewWithTag(999999), nullptr);
}

TEST(View, SubviewsOutliveAReleasedParentOnlyWhenHeld) {
    auto child = make<View>();
    {
        auto parent = make<View>();
        parent->addSubview(child);
    }
    // The parent died with its block while `child` is still held outside, so its link upwards must
    // read as null and not dangle.
    EXPECT_EQ(child->superview(), nullptr);
}

TEST(View, ConvertsPointsBetweenViewsAndWindow) {
    auto window = make<Window>();
    auto a = make<View>(Rect{10, 20, 200, 200});
    auto b = make<View>(Rect{5, 5, 50, 50});
    window->addSubview(a);
    a->addSubview(b);
    // A null target means window coordinates: the origins add up to 10 + 5 and 20 + 5.
    EXPECT_EQ(b->convertPointTo({0, 0}, nullptr), (Point{15, 25}));
    EXPECT_EQ(b->convertPointFrom({15, 25}, nullptr), (Point{0, 0}));
    EXPECT_EQ(a->convertPointFrom({1, 1}, b.get()), (Point{6, 6}));
    EXPECT_EQ(b->convertRectTo({0, 0, 10, 10}, a.get()), (Rect{5, 5, 10, 10}));
    // Scrolled bounds move the content.
    a->setBounds({0, 100, 200, 200});
    // The size is unchanged, so the frame of `a` stays put and only the bounds origin counts: y is
    // 5 - 100 + 20 = -75.
    EXPECT_EQ(b->convertPointTo({0, 0}, nullptr), (Point{15, -75}));
    EXPECT_EQ(window->window(), window);
    EXPECT_EQ(b->window(), window);
}

TEST(View, HitTestSkipsHiddenTransparentAndInertViews) {
    auto root = make<View>(Rect{0, 0, 300, 300});
    auto below = make<View>(Rect{0, 0, 100, 100});
    auto above = make<View>(Rect{0, 0, 100, 100});
    // A field over part of `below`, as a row's disabled field covers the row.
    auto field = make<TextField>(Rect{40, 60, 60, 20});
    root->addSubview(below);
    root->addSubview(above);
    // In the coordinates of `below` the field covers (50, 70) but not (50, 50), so the default
    // point tests the plain views and the last two cases test the field.
    below->addSubview(field);
    struct Case {
        const char* name;
        std::function<void()> change;
        ViewPtr expected;
        Point at = {50, 50};
    } cases[] = {
        {"front view wins", [] {}, above},
        {"hidden", [&] { above->setHidden(true); }, below},
        {"alpha zero", [&] { above->setAlpha(0); }, below},
        {"no interaction", [&] { above->setUserInteractionEnabled(false); }, below},
        {"an enabled control takes the touch", [&] { above->setHidden(true); }, field, {50, 70}},
        {"a disabled one hands it to what lies under it", [&] { above->setHidden(true); field->setEnabled(false); },
         below, {50, 70}},
    };
    for (auto& c : cases) {
        // The cases change shared views, so each round first undoes what the one before it did.
        above->setHidden(false);
        above->setAlpha(1);
        above->setUserInteractionEnabled(true);
        field->setEnabled(true);
        c.change();
        EXPECT_EQ(root->hitTest(c.at), c.expected) << c.name;
    }
    EXPECT_EQ(root->hitTest({200, 200}), root);
    EXPECT_EQ(root->hitTest({400, 50}), nullptr);
    // A parent without interaction hides its children from touches.
    below->setUserInteractionEnabled(true);
    field->removeFromSuperview();
    // `above` also covers (5, 5) and would take the hit before `below` is tried.
    above->setHidden(true);
    auto child = make<View>(Rect{0, 0, 10, 10});
    below->addSubview(child);
    below->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({5, 5}), root);
}

TEST(View, AutoresizingFollowsTheSuperviewSize) {
    auto parent = make<View>(Rect{0, 0, 100, 100});
    struct Case {
        uint32_t mask;
        Rect expected;
    } cases[] = {
        {AutoresizingNone, {10, 10, 20, 20}},
        {FlexibleWidth, {10, 10, 120, 20}},
        {FlexibleLeftMargin, {110, 10, 20, 20}},
        {FlexibleWidth | FlexibleHeight, {10, 10, 120, 120}},
        {FlexibleTopMargin, {10, 110, 20, 20}},
    };
    for (auto& c : cases) {
        // The parent must be back at 100 before the view is added, or the later growth to 200
        // would change nothing from the second case on.
        parent->setFrame({0, 0, 100, 100});
        auto v = make<View>(Rect{10, 10, 20, 20});
        v->setAutoresizingMask(c.mask);
        parent->addSubview(v);
        parent->setFrame({0, 0, 200, 200});
        // The parent grows by 100 on each axis, and the flexible part takes it all: a width of 20
        // becomes 120, or a left margin of 10 becomes 110.
        EXPECT_EQ(v->frame(), c.expected) << c.mask;
        v->removeFromSuperview();
    }
}

TEST(View, LayoutRunsOncePerRequest) {
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto v = make<Counting>();
    // A new view already needs layout, so the first call runs it without a request; the second
    // finds nothing pending.
    v->layoutIfNeeded();
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->setNeedsLayout();
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 2);
    // A changed size asks for layout by itself, with no `setNeedsLayout` call.
    v->setFrame({0, 0, 50, 50});
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
}
