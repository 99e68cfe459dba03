// The state above the platform that tests of the app's layers share goes back to a fresh start
// after each case, as in a new process.
#include "foundation/GlobalModel.h"
#include "support/TestHygiene.h"

namespace {

const bool registered = [] {
    tallyo::test::addHygieneStep([] { GlobalModel::resetSharedInstance(); });
    return true;
}();

}  // namespace
