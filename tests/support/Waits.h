#pragma once
// How long a test waits for what a web page does (a load, a script's answer, a navigation) before
// it gives up. The engine's processes start with the first page, and on a loaded machine (the
// whole suite at twice as many tests at once as there are cores) that outlasts the other waits'
// ten seconds by far. A wait ends as soon as its event comes: the bound costs only on failure.
namespace tallyo::test {

inline constexpr double kPageWait = 60;

// How long a test waits for a read of a large address book (up to what one book may hold). Such a
// read takes hundreds of MB in, and under the stress run each page of memory taken costs many
// times what it costs on a quiet machine: a read of under a second took more than half a minute.
inline constexpr double kBookWait = 60;

}  // namespace tallyo::test
