#pragma once
// What the proposal screens share: the current user, the blue action buttons and the white
// bottom bar they sit in, the field a text-change notice came from, comma lists, texts measured
// with line spacing as the rows draw them, and opening a screen of another issue by class name
// with its values handed over before the push.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "api/HTTPManager.h"
#include "platform/core/Json.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

class GlobalModel;
class QHBaseViewController;
namespace ui {
class Button;
class Label;
class TextField;
class View;
}  // namespace ui

namespace plans {


// The app's blue action button: background "0088fb", white title in the app font of
// `fontSize`, corner radius 4.
std::shared_ptr<ui::Button> blueButton(const ui::Rect& frame, const std::string& title, double fontSize = 15);
// A white bar of `height` at the bottom of a screen of the current size.
std::shared_ptr<ui::View> bottomBar(double height);
// Runs `action` with the screen when the button is tapped, as long as the screen lives.
void onTap(const std::shared_ptr<ui::Button>& button, std::weak_ptr<ui::ViewController> screen,
           std::function<void(ui::ViewController&, ui::Button&)> action);

// The text field under `root` that posted a notice with `object`; null when none did.
std::shared_ptr<ui::TextField> fieldOfNotice(const std::shared_ptr<ui::View>& root, const Json& object);

// The text split at ",", as the server's lists are: "" gives one empty entry.
std::vector<std::string> splitComma(const std::string& text);

// The height of `text` laid out in the app font of `fontSize` over `width` with `lineSpacing`
// points between lines, any number of lines: what a label given lineSpaced() draws.
double measuredHeight(const std::string& text, double fontSize, double width, double lineSpacing);
ui::AttributedString lineSpaced(const std::string& text, double lineSpacing);

// The text of a record's value: a text as it is, a number as its text, anything else "".
std::string textOf(const Json& record, const std::string& key);

}  // namespace plans

namespace plans {

// The parameters of a proposal request (`v3PlanCustom`): a copy of `base` (the chain's set)
// with the insured person, the fixed flags, the first picked clause's name as the plan name and
// the clause input dictionaries as compact JSON text under "clauselist".
Json proposalParameters(const Json& base, const Json& person, const Json& selectClauses, const Json& clauseInputs);

}  // namespace plans
