// The shipped program carries no test probe.
#include "platform/gtk/plan_probe.hpp"

namespace sk::platform::test_probe {

bool built() { return false; }

const char* page_script() { return nullptr; }

}  // namespace sk::platform::test_probe
