#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace larkpost::gui {

// Ends the application as closing its last window does: every window goes as a closed one does
// (the main window writes its state), so the loop ends and the services hear of it.
void quit_application(GtkApplication* app);

// From now on SIGTERM (the desktop session ending), SIGINT (Ctrl+C in a terminal) and SIGHUP (the
// terminal closed) quit `app` as above, from the main loop, instead of ending the process on the
// spot. Main thread, once.
void quit_on_termination_signals(GtkApplication* app);

// Once the loop has ended: lets go of `web`, so that WebKit ends its processes, and waits up to a
// second for the program's child processes to end. Ended at once by the process's exit, the
// sandbox helpers of a web process still starting would report on standard error.
void end_web_processes(WebKitWebContext* web);

}  // namespace larkpost::gui
