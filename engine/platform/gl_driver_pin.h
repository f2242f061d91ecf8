#pragma once
// In sanitizer builds: keeps the system GL driver that the current context loaded (Mesa's *_dri.so)
// in memory until the process ends. The driver leaks a little at start-up and is unloaded when the
// window closes, before the leak check at exit; an unloaded module's frames have no name, so no
// suppression could match them. Pinned, they keep the driver's name and scripts/lsan.supp's "dri"
// entry covers them. In other builds it does nothing.
namespace engine {

void PinGlDriverForLeakReports();

}  // namespace engine
