#pragma once

namespace mv::host::gtk {

// The window never draws with GL: the web view's compositing is off (the client has no 3D,
// canvas or video), and the web process paints into shared memory. Yet GTK and WebKit's UI
// side each load the system's GL driver at start to look at its abilities, which costs this
// process about 30 MB (the software driver's LLVM alone is 20 MB). Call first thing in main,
// before any thread starts: GTK and the EGL dispatcher each read their setting once, here,
// and the environment is put back, so the web process (which needs its EGL display) and any
// program the host starts see the user's own. A setting the user made is kept.
void keepGlOutOfTheWindowProcess();

}  // namespace mv::host::gtk
