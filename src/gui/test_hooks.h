#pragma once

namespace larkpost::gui {

class GtkRuntime;

// In test builds, serves "com.brisklane.larkpost.Test" on the session bus: Eval(s) -> (s) runs
// script text in the main window and answers its JSON value (an error when the script throws or
// the page leaves the script's document first, see test_eval.h); Uri() -> (s) answers the main web
// view's URI; FindBar() -> (s) answers the main window's find bar as JSON ({"open", "text",
// "status"}); SpellChecking() -> (s) answers {"enabled", "languages"} of the main web view's
// context as JSON; ChannelSend(us) -> (s) sends each value of a JSON array, in order, over one
// channel to that callback id of the main window's page and answers "". AnswerSaveDialog(s) -> (s)
// answers the next save dialog of a download with that path ("" cancels it) instead of a person;
// Downloads() -> (s) answers a JSON array of every download so far, with the folder and name its
// dialog proposed and its state ("asking", "cancelled", "saving", "failed", "complete"); Close()
// -> (s) answers "" and then asks the main window to close as a window manager's close button
// does, which works on every display server. Events() -> (s) answers the log of what the program
// did that tests wait for (support/test_events.h), oldest first, as a JSON array of objects:
// {"event": "load", "state": "committed" | "finished" | "failed", "uri"[, "error"]} for the main
// web view's loads, {"event": "call", "route", "cmd", "ok"[, "error"]} for every page call
// answered, {"event": "update", "outcome"} when the background update task ends. Permissions() ->
// (s) answers the permission table that the page bridge was built with, as JSON: {"allowed",
// "denied"}, each an object from command name to its grants ({"local", "remote", "windows",
// "webviews", "scope"}). Release builds compile this to nothing.
void start_test_hooks(GtkRuntime& runtime);

}  // namespace larkpost::gui
