#pragma once
// Test runs only: the page scripts that check the channel and the page policy from inside the page
// and drive an opened plan, for the smoke test and the window benchmark.
//
// SKARVELL_TEST_PROBE=plan:STEP,STEP,… picks it instead of the channel checks; each step reports one
// "test: probe ok|fail NAME key=value …" line through shell:test.report:
//   start      the start page is drawn             start-painted at=EPOCH_MS load=MS
//   painted    the plan is drawn and on screen      plan-painted at=EPOCH_MS load=MS nodes=N box=X,Y,WxH
//   edit       select all, then one nudge           edited ms=MS
//   save       Ctrl+S until saved and drawn         saved ms=MS
//   selectall, nudge, undo                          NAME ms=MS (to the frame after it)
//   band       a band into the last rooms           band ms=MS selected=N
//   idle       ten frames without a change          idle median=MS max=MS
//   pan, zoom  twenty steps                         NAME median=MS max=MS
// and the last line is "test: probe ok steps-done".

namespace sk::platform::test_probe {

// Whether this program carries the probe: builds with tests or benchmarks do, the shipped one does
// not (there SKARVELL_TEST_PROBE is ignored and nothing of this is in the binary).
bool built();

// The script for this run: the plan probe when SKARVELL_TEST_PROBE asks for it, else the checks of
// the page policy and the channel.
const char* page_script();

}  // namespace sk::platform::test_probe
