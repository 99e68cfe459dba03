/*
 * Gives the proposal screens helpers to build and wire controls, find the field behind a notice,
 * split and measure text, and put a request together. The helpers keep no state between calls and
 * work from their arguments, apart from the bar, which also reads the screen size. Request
 * building rests on textOf, which turns missing values into empty text, so the keys are sent
 * either way.
 */
#include "plans/PlanSupport.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace plans {

std::shared_ptr<ui::Button> blueButton(const ui::Rect& frame, const std::string& title, double fontSize) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(UIColor::brandBlue());
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(UIFont::regular(fontSize));
    button->setCornerRadius(4);
    return button;
}

std::shared_ptr<ui::View> bottomBar(double height) {
    const auto screen = ui::Screen::size();
    auto bar = std::make_shared<ui::View>(ui::Rect{0, screen.height - height, screen.width, height});
    bar->setBackgroundColor(ui::Color::white());
    return bar;
}

void onTap(const std::shared_ptr<ui::Button>& button, std::weak_ptr<ui::ViewController> screen,
           std::function<void(ui::ViewController&, ui::Button&)> action) {
    // The button stores the target, so a strong pointer to itself in there would keep it alive for
    // good.
    std::weak_ptr<ui::Button> weakButton = button;
    button->addTarget(
        [screen, weakButton, action](ui::Control&) {
            auto self = screen.lock();
            auto tapped = weakButton.lock();
            // Both are locked first, so the references stay valid while the action runs, even if
            // it pops the screen.
            if (self && tapped) action(*self, *tapped);
        },
        ui::TouchUpInside);
}

namespace {

// Searches depth first, a view before its children, and the first field found ends the search. A
// matching view that is not a text field gives null for its branch, and its children are not
// looked at.
std::shared_ptr<ui::TextField> findField(const std::shared_ptr<ui::View>& view, const Json& object) {
    if (!view) return nullptr;
    if (ui::isNotificationFrom(object, view.get())) return std::dynamic_pointer_cast<ui::TextField>(view);
    for (const auto& child : view->subviews())
        if (auto found = findField(child, object)) return found;
    return nullptr;
}

}  // namespace

std::shared_ptr<ui::TextField> fieldOfNotice(const std::shared_ptr<ui::View>& root, const Json& object) {
    return findField(root, object);
}

// There is one entry more than there are commas, and empty ones are kept so that positions still
// line up: "a,,b" gives "a", "", "b", and "a," gives "a", "".
std::vector<std::string> splitComma(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, comma - start));
        // At most the text's length, where find returns npos and substr gives the empty last
        // entry.
        start = comma + 1;
    }
}

double measuredHeight(const std::string& text, double fontSize, double width, double lineSpacing) {
    render::TextOptions options;
    options.maxWidth = width;
    // 0 lifts the line limit, so the whole text is counted.
    options.numberOfLines = 0;
    options.lineSpacing = lineSpacing;
    // Rounded up as a label's fitted size is, so a row made from it holds exactly what is drawn.
    return std::ceil(render::measureText(text, UIFont::regular(fontSize), options).height);
}

// Only the spacing is set here. The label's own font and width must be those given to
// measuredHeight, or the row height will not fit the text.
ui::AttributedString lineSpaced(const std::string& text, double lineSpacing) {
    return ui::AttributedString(text, ui::TextAttributes{.lineSpacing = lineSpacing});
}

std::string textOf(const Json& record, const std::string& key) {
    if (!record.is_object()) return "";
    // Looked up with find because a const JSON object must not be indexed by a key it lacks. A
    // missing key and an unconvertible value both end as "", so callers cannot tell them apart.
    auto found = record.find(key);
    if (found == record.end()) return "";
    return json_convert::toText(*found).value_or("");
}

}  // namespace plans

namespace plans {

Json proposalParameters(const Json& base, const Json& person, const Json& selectClauses, const Json& clauseInputs) {
    // Works on a copy, so `base` can serve again for the next request.
    Json parameters = base.is_object() ? base : Json::object();
    // These are written after the copy and replace any same-named values from `base`; a detail the
    // person record lacks is sent as "".
    for (const char* key : {"insurename", "sex", "age"}) parameters[key] = textOf(person, key);
    parameters["_xdbg"] = 1;
    parameters["insurecustomid"] = 0;
    parameters["ispackage"] = 0;
    // With nothing picked this is null, which textOf turns into an empty plan name instead of an
    // index past the end.
    const Json first = selectClauses.is_array() && !selectClauses.empty() ? selectClauses[0] : Json();
    parameters["planname"] = textOf(first, "productname");
    const Json inputs = clauseInputs.is_array() ? clauseInputs : Json::array();
    // The list travels as one text value, not as a nested array. Input that is not an array is
    // sent as an empty list, and "[]" also stands in when no text can be made.
    parameters["clauselist"] = JsonData::jsonStringForObj(inputs).value_or("[]");
    return parameters;
}

}  // namespace plans
