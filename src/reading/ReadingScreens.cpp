/*
 * Makes the reading screens available by name, so that code such as reading::pushScreen can open
 * them without including their headers. The registration must run before the first such push,
 * because a name that is not registered opens nothing.
 */
#include "reading/ReadingScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "reading/QHCommentViewController.h"
#include "reading/QHEliteViewController.h"
#include "reading/QHMicroReadViewController.h"
#include "reading/QHReadInfoViewController.h"
#include "reading/QHReadMoreInfoViewController.h"
#include "reading/QHReadSearchViewController.h"
#include "reading/QHReadV6ViewController.h"
#include "reading/QHReadWebViewController.h"

void registerReadingScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // The string is what callers pass and the template argument is what gets made. The compiler
    // does not compare the two, so renaming a class means changing its string here and at every
    // caller that uses it.
    registry.add<QHReadWebViewController>("QHReadWebViewController");
    registry.add<QHReadV6ViewController>("QHReadV6ViewController");
    registry.add<QHReadInfoViewController>("QHReadInfoViewController");
    registry.add<QHReadMoreInfoViewController>("QHReadMoreInfoViewController");
    registry.add<QHReadSearchViewController>("QHReadSearchViewController");
    registry.add<QHMicroReadViewController>("QHMicroReadViewController");
    registry.add<QHCommentViewController>("QHCommentViewController");
    registry.add<QHMyCommentViewController>("QHMyCommentViewController");
    registry.add<QHCommentFailViewController>("QHCommentFailViewController");
    registry.add<QHEliteViewController>("QHEliteViewController");
    registry.add<QHEliteWebViewController>("QHEliteWebViewController");
    registry.add<QHEliteListWebViewController>("QHEliteListWebViewController");
}
