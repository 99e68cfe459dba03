#pragma once
// How long a test waits for what the app or a page does (a load, a script's answer, a navigation,
// a screen's answer to its request, a HUD that goes once its page is in) before it gives up. The
// engine's processes start with the first page, and on a loaded machine (the whole suite at twice
// as many tests at once as there are cores) a page took more than ten seconds to come in: every
// fixture's wait defaults to this bound, and a wait given a bound of its own takes no less. A wait
// ends as soon as its event comes: the bound costs only on failure. What a test checks does not
// happen is let run for a short time of its own, never this bound.
namespace tallyo::test {

inline constexpr double kPageWait = 60;

// How long a test waits for a read of a large address book (up to what one book may hold). Such a
// read takes hundreds of MB in, and under the stress run each page of memory taken costs many
// times what it costs on a quiet machine: a read of under a second took more than half a minute.
inline constexpr double kBookWait = 60;

}  // namespace tallyo::test
