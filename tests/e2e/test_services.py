"""The desktop services in the real web view: notifications reaching a notification server on the
session bus, the system-information object and "locale", and links handed to the desktop's
launcher. The application's own page may use them; a page of the service origin may not."""

import json
import os
import unittest
import urllib.parse

from harness import (BINARY, ORIGIN, SPLASH, SERVICE_PAGE, UNSUPPORTED_LOCALE, AppTestCase,
                     Pointer, geometry, find_windows, quiet_window, wait_until)
from services_fakes import NotificationServer, ProgramDirectory

EXECUTABLE = os.path.basename(BINARY)
PRODUCT = "Larkpost"

SETTLE = """
const settle = (p) => p.then((ok) => ({ ok }), (error) => ({ error }));
const invoke = (cmd, args) => window.__LARKPOST_BRIDGE__.invoke(cmd, args);
"""

# Prints what lsb_release prints, with a release word that is neither numeric nor "rolling", so it
# reaches the page as written: quote, backslash and a closing script tag included.
LSB_RELEASE = r"""#!/bin/sh
printf 'Distributor ID:\tDebian\nDescription:\tTest\nRelease:\tsid"\\</script>\nCodename:\tsid\n'
"""
RELEASE_WORD = 'sid"\\</script>'

# Covers the whole page with one anchor (or an anchor holding a span that fills it), so a real
# click in the middle of the window lands on it, and records every click as the window sees it
# once the page's own listeners have run.
PLACE_ANCHOR = """
document.getElementById("probe")?.remove();
const anchor = document.createElement("a");
anchor.id = "probe";
anchor.href = href;
if (target !== null) anchor.target = target;
anchor.style.cssText = "position:fixed;inset:0;z-index:2147483647;display:block;background:#fff";
if (child) {
  const span = document.createElement("span");
  span.style.cssText = "display:block;width:100%;height:100%";
  anchor.appendChild(span);
}
document.body.appendChild(anchor);
if (!window.clicks) {
  window.clicks = [];
  window.addEventListener("click", (e) => window.clicks.push(
      { tag: e.target.tagName, prevented: e.defaultPrevented, trusted: e.isTrusted }));
}
return anchor.href;
"""


def refusal(cmd):
    return f"Command {cmd} not allowed by ACL"


def answered_calls(app, cmd):
    """(ok, error) of each call of `cmd` that the program answered, from its event log."""
    return [(e["ok"], e.get("error")) for e in app.events()
            if e["event"] == "call" and e["cmd"] == cmd]


class ServicesTestCase(AppTestCase):
    def notification_server(self):
        server = NotificationServer(self.bus.address)
        self.addCleanup(server.close)
        return server

    def programs(self):
        """Recording launchers first on the program's PATH."""
        programs = ProgramDirectory()
        self.addCleanup(programs.remove)
        return programs

    def assert_refused(self, app, cmd, count):
        """The program answered `count` calls of `cmd`, each with its refusal: waits for them,
        and once the quiet window has passed, when a later answer would have come, looks at every
        answer of `cmd` in the event log."""
        app.wait_for_event(event="call", cmd=cmd, ok=False, error=refusal(cmd), count=count)
        quiet_window()
        self.assertEqual(answered_calls(app, cmd), [(False, refusal(cmd))] * count)

    def click(self, app, href, target="_blank", child=False):
        """Covers the page with an anchor and clicks it for real. Returns the anchor's href and
        a function that waits for the click as the page saw it, for clicks that stay on the
        page."""
        href = app.eval(f"const href = {json.dumps(href)}, target = {json.dumps(target)}, "
                        f"child = {json.dumps(child)};" + PLACE_ANCHOR)
        before = app.eval("return window.clicks.length")
        x, y, width, height = geometry(app.wait_for_window())
        # Not `xdotool mousemove --sync`: it waits for the pointer to move, which it never does
        # when it is there already, until its own timeout of some seconds.
        pointer = Pointer()
        try:
            pointer.click(x + width // 2, y + height // 2)
        finally:
            pointer.close()
        return href, lambda: wait_until(
            lambda: app.eval(f"return window.clicks[{before}] ?? null"), what="the click")


def visible_windows(app):
    return find_windows(app.process.pid, viewable=True)


class LocalPage(ServicesTestCase):
    """With the service origin unreachable the splash page stays, so calls come from the
    application's own origin."""

    serve_origin = False

    def test_each_notification_is_one_notify_call_with_exact_arguments(self):
        server = self.notification_server()
        app = self.start_on_local_page()
        wait_until(lambda: app.eval("return Notification.permission") == "granted",
                   what="the permission from the initial query")
        permission = app.eval("""
            let assignment = null;
            try { Notification.permission = "denied"; } catch (e) { assignment = e.message; }
            return { assignment, requested: await Notification.requestPermission(),
                     after: Notification.permission };""")
        self.assertEqual(permission, {"assignment": "Readonly property", "requested": "granted",
                                      "after": "granted"})

        cases = [
            # (page expression, summary, body, app_icon, hints)
            ('new Notification("Hello", { body: "World" })', "Hello", "World", EXECUTABLE, {}),
            ('new Notification("Grüße ✉")', "Grüße ✉", "", EXECUTABLE, {}),
            ('new Notification("Ding", { body: "b", sound: "message-new-instant" })', "Ding", "b",
             EXECUTABLE, {"sound-name": ("s", "message-new-instant")}),
            ('new Notification("Icon", { icon: "mail-unread" })', "Icon", "", "mail-unread", {}),
            ('await invoke("plugin:notification|notify", { options: {} })', PRODUCT, "",
             EXECUTABLE, {}),
        ]
        for number, (expression, summary, body, icon, hints) in enumerate(cases, start=1):
            with self.subTest(expression=expression):
                # One at a time: notifications in flight together may arrive in any order.
                answer = app.eval(SETTLE + f"const answer = {expression};"
                                  "return answer instanceof Notification ? 'constructed' : answer;")
                self.assertEqual(answer, "constructed" if expression.startswith("new") else None)
                calls = wait_until(lambda: server.recorded()[number - 1:], what="the Notify call")
                self.assertEqual(len(calls), 1)
                self.assertEqual(calls[0].signature, "(susssasa{sv}i)")
                self.assertEqual(calls[0].arguments(),
                                 (EXECUTABLE, 0, icon, summary, body, [], hints, -1))
        # Each notify call has been answered; a second Notify for any of them would follow.
        app.wait_for_event(event="call", cmd="plugin:notification|notify", ok=True,
                           count=len(cases))
        quiet_window()
        self.assertEqual(len(server.recorded()), len(cases))

    def test_locale_answers_and_the_other_os_names_are_not_found(self):
        app = self.start_on_local_page(env={"LANG": "de_AT.UTF-8"},
                                       expected_stderr=UNSUPPORTED_LOCALE)
        result = app.eval(SETTLE + """
            const out = {};
            for (const name of ["locale", "platform", "version", "arch", "hostname"]) {
              out[name] = await settle(invoke("plugin:os|" + name));
            }
            return out;""")
        self.assertEqual(result, {
            "locale": {"ok": "de-AT"},
            "platform": {"error": "Command platform not found"},
            "version": {"error": "Command version not found"},
            "arch": {"error": "Command arch not found"},
            "hostname": {"error": "Command plugin:os|hostname not allowed by ACL"},
        })

    def test_blank_links_go_to_the_launcher_as_one_argument(self):
        programs = self.programs()
        app = self.start_on_local_page(env=programs.env(), cwd=programs.path)
        web, seen = self.click(app, "https://mail.example.org/inbox?folder=a b&x=1#top")
        self.assertEqual(seen(), {"tag": "A", "prevented": True, "trusted": True})
        wait_until(lambda: len(programs.launches()) == 1, what="the launcher")
        mail, seen = self.click(app, "mailto:someone@example.org", child=True)
        self.assertEqual(seen(), {"tag": "SPAN", "prevented": True, "trusted": True})
        wait_until(lambda: len(programs.launches()) == 2, what="the second launch")

        # Through a shell, the command substitution would create "x" and "rm" would run.
        hostile = "https://a.b/$(touch x);rm"
        answer = app.eval(SETTLE + f"return await settle(invoke('plugin:shell|open', "
                                   f"{{ path: {json.dumps(hostile)} }}));")
        self.assertEqual(answer, {"ok": None})
        wait_until(lambda: len(programs.launches()) == 3, what="the third launch")
        self.assertEqual(programs.launches(), [["xdg-open", web], ["xdg-open", mail],
                                               ["xdg-open", hostile]])
        self.assertFalse(os.path.exists(os.path.join(programs.path, "x")))
        self.assertEqual(app.uri(), SPLASH)


class ServicePage(ServicesTestCase):
    """A page of the service origin gets the page scripts, but every service call is refused."""

    def test_notifications_are_refused_and_nothing_is_sent(self):
        server = self.notification_server()
        app = self.start_on_service_page()
        result = app.eval(SETTLE + """
            new Notification("Hello", { body: "World" });
            return {
              notify: await settle(invoke("plugin:notification|notify", { options: {} })),
              requested: await settle(Notification.requestPermission()),
            };""")
        self.assertEqual(result, {
            "notify": {"error": "Command plugin:notification|notify not allowed by ACL"},
            "requested": {"error": "Command plugin:notification|request_permission not allowed by ACL"},
        })
        # The constructor's call is refused too, which the page does not wait for.
        self.assert_refused(app, "plugin:notification|notify", 2)
        self.assert_refused(app, "plugin:notification|request_permission", 1)
        self.assertEqual(app.eval("return Notification.permission"), "default")
        self.assertEqual(server.recorded(), [])

    def test_the_os_object_is_readable_and_locale_is_refused(self):
        programs = self.programs()
        programs.add("lsb_release", LSB_RELEASE)
        app = self.start_on_service_page(env={**programs.env(), "LANG": "de_AT.UTF-8"},
                                         expected_stderr=UNSUPPORTED_LOCALE)
        result = app.eval(SETTLE + """
            const os = window.__LARKPOST_OS__;
            try { window.__LARKPOST_OS__ = {}; } catch (e) {}
            try { os.version = "changed"; } catch (e) {}
            return {
              os: { ...os },
              kept: window.__LARKPOST_OS__ === os && os.version !== "changed",
              locale: await settle(invoke("plugin:os|locale")),
            };""")
        self.assertEqual(result, {
            "os": {"eol": "\n", "os_type": "linux", "platform": "linux", "family": "unix",
                   "version": RELEASE_WORD, "arch": "x86_64", "exe_extension": ""},
            "kept": True,
            "locale": {"error": "Command plugin:os|locale not allowed by ACL"},
        })
        self.assert_refused(app, "plugin:os|locale", 1)

    def test_blank_links_open_nothing_and_plain_links_navigate(self):
        programs = self.programs()
        app = self.start_on_service_page(env=programs.env())
        page = app.uri()
        windows = visible_windows(app)
        cases = [
            # (href, click on a child of the anchor, cancelled by the interception)
            ("https://mail.example.org/message/1", False, True),
            (ORIGIN + "/blank-http", False, True),
            ("https://mail.example.org/message/2", True, True),
            ("ftp://127.0.0.1/file.txt", False, False),
        ]
        for href, child, cancelled in cases:
            with self.subTest(href=href, child=child):
                _, seen = self.click(app, href, child=child)
                self.assertEqual(seen(), {"tag": "SPAN" if child else "A", "prevented": cancelled,
                                        "trusted": True})
        # Each cancelled click sends "open", which is refused.
        self.assert_refused(app, "plugin:shell|open", sum(cancelled for _, _, cancelled in cases))
        self.assertEqual(programs.launches(), [])
        self.assertEqual(app.uri(), page)
        self.assertEqual(visible_windows(app), windows)
        self.assertEqual(self.origin.seen("/blank-http"), [])

        self.click(app, ORIGIN + "/next", target=None)
        wait_until(lambda: app.uri() == ORIGIN + "/next", what="the navigation")
        self.assertEqual(len(self.origin.seen("/next")), 1)
        self.assertEqual(visible_windows(app), windows)
        self.assertEqual(programs.launches(), [])


# Runs in a page of the service origin: sends `fire` calls for local permissions over both routes
# around a navigation of the top frame to the application's own page, in the given timing, and
# reports every answer to the origin server with a beacon, which outlives the page.
NAVIGATE_AND_CALL = """
const b = window.__LARKPOST_BRIDGE__;
const report = (what) => navigator.sendBeacon(
    location.origin + "/answer?" + encodeURIComponent(JSON.stringify(what)));
const realFetch = window.fetch;
let key = null;
window.fetch = (url, init) => {
  if (String(url).startsWith("ipc:")) key = init.headers.get("Larkpost-Invoke-Key");
  return realFetch(url, init);
};
await b.invoke("greet").catch(() => {});
window.fetch = realFetch;
const calls = [["plugin:shell|open", { path: "https://attack.example/" + timing }],
               ["plugin:notification|notify", { options: { title: "attack " + timing } }],
               ["plugin:os|locale", {}]];
const fire = () => {
  for (const [cmd, payload] of calls) {
    const answered = (route, kind) => (value) => report({ timing, route, cmd, kind, value });
    b.invoke(cmd, payload).then(answered("scheme", "ok"), answered("scheme", "error"));
    const callback = b.transformCallback(answered("message", "ok"), true);
    const error = b.transformCallback(answered("message", "error"), true);
    window.ipc.postMessage(JSON.stringify({ cmd, callback, error, payload, __invokeKey: key }));
  }
};
const navigate = () => { location.href = "app://localhost/index.html"; };
setTimeout(() => {
  if (timing === "same task") {
    navigate();
    fire();
  } else if (timing === "next task") {
    navigate();
    setTimeout(fire, 0);
  } else {
    const burst = setInterval(fire, 10);
    setTimeout(() => clearInterval(burst), 1500);
    setTimeout(navigate, 300);
  }
}, 0);
return key !== null;
"""


class ServicePageNavigatingAway(ServicesTestCase):
    """A page of the service origin that sends the top frame to the application's own page and
    calls for local permissions while its document is still running gets none of them: a call
    belongs to the document that sent it, whatever the web view is loading by then."""

    def answers(self):
        return [json.loads(urllib.parse.unquote(r.path.split("?", 1)[1]))
                for r in list(self.origin.requests) if r.path.startswith("/answer?")]

    def test_calls_around_the_navigation_are_refused_in_every_timing(self):
        server = self.notification_server()
        programs = self.programs()
        app = self.start(env=programs.env())
        for number, timing in enumerate(("same task", "next task", "burst"), start=1):
            with self.subTest(timing=timing):
                app.wait_for_page(SERVICE_PAGE, what="the service page with its bridge")
                self.assertTrue(app.eval(f"const timing = {json.dumps(timing)};" +
                                         NAVIGATE_AND_CALL))
                # The splash page hands over again at once; its commit shows the navigation.
                app.wait_for_event(event="load", state="committed", uri=SPLASH, count=number + 1)
        # The burst's calls before the navigation show that the calls reach the program.
        burst = {"timing": "burst", "route": "message", "cmd": "plugin:shell|open",
                 "kind": "error", "value": "Command plugin:shell|open not allowed by ACL"}
        wait_until(lambda: burst in self.answers(), what="the burst's refusal")
        quiet_window()
        self.assertEqual(programs.launches(), [])
        self.assertEqual(server.recorded(), [])
        answers = self.answers()
        self.assertEqual([a for a in answers if a["kind"] != "error"], [])
        # An answer for a document that has gone reaches no page: the program's own log shows
        # what it answered, locale included, whose grant would leave no other trace.
        for cmd in ("plugin:shell|open", "plugin:notification|notify", "plugin:os|locale"):
            with self.subTest(cmd=cmd):
                answered = answered_calls(app, cmd)
                self.assertTrue(answered)
                self.assertEqual(answered, [(False, refusal(cmd))] * len(answered))


if __name__ == "__main__":
    unittest.main()
