#pragma once
// How the process's heap treats the large buffers of a plan.

namespace sk::platform {

// Opening a plan of 100,000 objects allocates and frees a few hundred megabytes: the inflated
// document text, its parsed tree, the records and the reply. By default the C library maps the
// largest of these freshly from the kernel and hands freed memory straight back, so every open
// faults all of it in again page by page (about a quarter of the open's time). Kept in the heap
// instead, the next buffer reuses what the last one freed. Called once at start, before threads.
void keep_plan_buffers_in_heap();

}  // namespace sk::platform
