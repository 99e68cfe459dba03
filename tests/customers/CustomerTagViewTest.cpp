// The interest picker: choosing presets, adding own tags by the rules, removing, the tags it
// hands back and its typing layout.
#include "CustomersTestSupport.h"
#include "customers/QHCustomerTagView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace customers_test;

namespace {

// Keeps a copy of each submitted list in call order and counts cancels, so a test can tell the
// first submit from the second and see that a cancel submits nothing.
class Receiver : public QHCustomerTagViewDelegate {
public:
    void didSubmitCustomerTagView(const std::vector<std::string>& tags) override { submitted.push_back(tags); }
    void dismissCustomerTagView() override { ++cancels; }
    std::vector<std::vector<std::string>> submitted;
    int cancels = 0;
};

using Tags = std::vector<std::string>;

class TagPicker : public CustomersTest {
protected:
    // The base SetUp must run first: it creates the app delegate that show() gives the window to,
    // and switches the run loop to the virtual clock.
    void SetUp() override {
        CustomersTest::SetUp();
        host = std::make_shared<ui::ViewController>();
        show(host);
        // Later checks depend on this frame: chosen labels must end by x = 375, and the panel's
        // bottom edge must equal the height, 350.
        picker = QHCustomerTagView::make({0, 317, 375, 350}, {"音乐", "舞蹈", "瑜伽", "太极拳", "养生", "美容"});
        picker->delegate = receiver;
        host->view()->addSubview(picker);
    }
    // A chosen preset is recognised by its white title colour. A text that matches no preset also
    // gives false.
    bool highlighted(const std::string& preset) const {
        for (const auto& b : picker->presetButtons)
            if (b->titleForState(ui::ControlStateNormal) == preset) return b->titleColorForState(ui::ControlStateNormal) == ui::Color::white();
        return false;
    }
    // Types `text` into the field and adds it; gives the alert's message ("" for none).
    std::string add(const std::string& text) {
        // Clears leftover alerts first, so the message read below can only come from this add.
        closeAlerts();
        picker->editTF->setText(text);
        picker->addBtnClick();
        auto alert = ui::test::topAlert();
        std::string message = alert ? alert->message() : "";
        closeAlerts();
        return message;
    }

    // The chosen-tag labels drawn, shown or not.
    std::vector<std::shared_ptr<ui::Label>> chosenLabels() const {
        // Looks at direct subviews only and ignores their hidden flag, so labels can be counted
        // while typing hides the view.
        std::vector<std::shared_ptr<ui::Label>> labels;
        for (const auto& view : picker->getTagView->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) labels.push_back(label);
        return labels;
    }

    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<QHCustomerTagView> picker;
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

}  // namespace

TEST_F(TagPicker, PresetsChooseUpToFourAndUnchoose) {
    for (const char* preset : {"音乐", "舞蹈", "瑜伽", "太极拳"}) ASSERT_TRUE(ui::test::tapText(preset, picker));
    EXPECT_EQ(picker->getTagArray, (Tags{"音乐", "舞蹈", "瑜伽", "太极拳"}));
    EXPECT_TRUE(highlighted("瑜伽"));
    // The search is limited to the preset area, so the tap cannot land on a chosen tag elsewhere
    // in the picker.
    ASSERT_TRUE(ui::test::tapText("养生", picker->defaultTagView));
    EXPECT_EQ(alertMessages(), (Tags{"最多只能选择4个兴趣"}));
    closeAlerts();
    EXPECT_EQ(picker->getTagArray.size(), 4u);
    EXPECT_FALSE(highlighted("养生"));
    ASSERT_TRUE(ui::test::tapText("舞蹈", picker->defaultTagView));
    EXPECT_EQ(picker->getTagArray, (Tags{"音乐", "瑜伽", "太极拳"}));
    EXPECT_FALSE(highlighted("舞蹈"));
}

TEST_F(TagPicker, OwnTagsFollowTheRules) {
    // Each row gives the chosen tags before, the text typed, the alert expected and the tags
    // after. The rows fix the edges: U+4E01 and U+9FFE pass while U+4E00 and U+9FFF are refused;
    // one character or six are refused while two and five pass. A trailing space counts as a wrong
    // character and is not trimmed.
    struct Case {
        Tags before;
        std::string text;
        std::string alert;
        Tags after;
    } cases[] = {
        {{}, "   ", "", {}},
        {{}, "", "", {}},
        {{"甲乙", "丙丁", "戊己", "庚辛"}, "书法", "最多只能选择4个兴趣", {"甲乙", "丙丁", "戊己", "庚辛"}},
        {{}, "\u4E00\u4E01", "请输入汉字", {}},
        {{}, "\u4E01\u4E01", "", {"\u4E01\u4E01"}},
        {{}, "\u9FFE\u9FA5", "", {"\u9FFE\u9FA5"}},
        {{}, "书\u9FFF", "请输入汉字", {}},
        {{}, "书法abc", "请输入汉字", {}},
        {{}, "书法 ", "请输入汉字", {}},
        {{}, "书", "请输入2到5个汉字", {}},
        {{}, "书法绘画茶艺", "请输入2到5个汉字", {}},
        {{}, "书法绘画茶", "", {"书法绘画茶"}},
        {{"书法"}, "书法", "已存在该标签", {"书法"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Replaces the whole choice, so no row inherits tags from the one before.
        picker->setExistedItems(c.before);
        EXPECT_EQ(add(c.text), c.alert);
        EXPECT_EQ(picker->getTagArray, c.after);
        // Picks out the rows that really added a tag; blank input also raises no alert but leaves
        // the list as it was.
        if (c.alert.empty() && c.after != c.before) {
            EXPECT_EQ(picker->editTF->text(), "") << "the field empties";
        }
    }
    // The Chinese-only refusal has its own button.
    picker->setExistedItems({});
    // Done without add(), which would close the alert before its button could be read.
    picker->editTF->setText("abc");
    picker->addBtnClick();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->buttonTitleAtIndex(0), "知道了");
    closeAlerts();

    // Typing a preset's text chooses that preset; a second time it exists.
    EXPECT_EQ(add("瑜伽"), "");
    EXPECT_TRUE(highlighted("瑜伽"));
    EXPECT_EQ(add("瑜伽"), "已存在该标签");
}

TEST_F(TagPicker, StoredTagsRemovingAndWhatIsHandedBack) {
    picker->setExistedItems({"音乐", "舞蹈", "瑜伽", "太极拳", "养生", "美容"});
    EXPECT_EQ(picker->getTagArray.size(), 6u) << "stored tags come in without the limit";
    EXPECT_EQ(add("书法"), "最多只能选择4个兴趣");
    EXPECT_TRUE(highlighted("音乐"));

    // Every chosen tag has a label "  tag" with a delete button; rows stay inside the panel.
    auto labels = chosenLabels();
    ASSERT_EQ(labels.size(), 6u);
    for (const auto& label : labels) EXPECT_LE(label->frame().maxX(), 375);
    auto music = ui::test::findByText("  音乐", picker->getTagView);
    ASSERT_TRUE(music);
    // Takes the label's text with its two leading spaces, yet removes the plain tag and the
    // preset's highlight.
    picker->deleteAction("  音乐");
    EXPECT_FALSE(highlighted("音乐"));
    EXPECT_EQ(picker->getTagArray, (Tags{"舞蹈", "瑜伽", "太极拳", "养生", "美容"}));
    EXPECT_GT(picker->getTagView->frame().height, 0);
    EXPECT_EQ(picker->bgView->frame().maxY(), 350) << "the panel stays bottom-aligned";

    ASSERT_TRUE(ui::test::tapText("确定", picker));
    ASSERT_TRUE(ui::test::tapText("取消", picker));
    picker->setExistedItems({});
    EXPECT_EQ(picker->getTagView->frame().height, 0);
    // An empty choice is still handed back: the first submit carried the five tags left after the
    // removal, this one carries none.
    picker->submitBtnClick();
    ASSERT_EQ(receiver->submitted.size(), 2u);
    EXPECT_EQ(receiver->submitted[0].size(), 5u);
    EXPECT_TRUE(receiver->submitted[1].empty());
    EXPECT_EQ(receiver->cancels, 1);
}

TEST_F(TagPicker, TypingRaisesTheInputAndRedrawsWhenItEnds) {
    picker->setExistedItems({"音乐"});
    // Measured before typing starts, as the raised panel is expected to be exactly this height
    // plus 100.
    const double lower = picker->tagView->frame().height;
    ASSERT_TRUE(ui::test::type(picker->editTF, "书法"));
    EXPECT_TRUE(picker->isTyping());
    EXPECT_TRUE(picker->getTagView->isHidden());
    ui::test::settle();
    EXPECT_EQ(picker->bgView->frame().height, lower + 100);
    EXPECT_EQ(picker->tagView->frame().y, 0);
    // Adds while the field is still being edited: the array grows to two at once, but the drawn
    // labels stay at one until typing ends.
    picker->addBtnClick();
    EXPECT_EQ(picker->getTagArray, (Tags{"音乐", "书法"}));
    EXPECT_EQ(chosenLabels().size(), 1u) << "no redraw while typing";
    ASSERT_TRUE(ui::test::pressReturn(picker->editTF));
    // Moves the clock past the end of typing, after which the view is shown again with both
    // labels.
    ui::test::advance(0.4);
    EXPECT_FALSE(picker->isTyping());
    EXPECT_FALSE(picker->getTagView->isHidden());
    EXPECT_EQ(chosenLabels().size(), 2u);
    EXPECT_EQ(picker->bgView->frame().maxY(), 350);
}
