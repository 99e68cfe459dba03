#pragma once
// How long a test waits for what a web page does (a load, a script's answer, a navigation) before
// it gives up. The engine's processes start with the first page, and on a loaded machine (the
// whole suite at twice as many tests at once as there are cores) that outlasts the other waits'
// ten seconds by far. A wait ends as soon as its event comes: the bound costs only on failure.
namespace tallyo::test {

inline constexpr double kPageWait = 60;

}  // namespace tallyo::test
