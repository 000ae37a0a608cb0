#pragma once
// How the process's heap treats the large buffers of a plan.

namespace sk::platform {

// Opening a plan of 100,000 objects allocates and frees a few hundred megabytes: the inflated
// document text, its parsed tree, the records and the reply. By default the C library maps the
// largest of these freshly from the kernel, gives each thread a heap of its own that it unmaps
// when empty, and hands freed memory straight back, so every open faults all of it in again page
// by page (about a quarter of the open's time). One heap that keeps what it freed lets the next
// buffer reuse what the last one left, whichever thread runs the command. The price is that the
// process stays at the size of the largest plan it has opened. Called once at start, before
// any other thread.
void keep_plan_buffers_in_heap();

// Between commands the host holds its service state only: after a call that moved a large plan,
// what the heap kept is handed back to the system once no such call has come for a moment (a save
// followed by the lock and the title update reuses the heap instead of faulting it in again).
// Safe from any thread.
void give_back_memory_soon();

}  // namespace sk::platform
