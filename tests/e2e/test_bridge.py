"""The page command bridge in the real web view: the application's own page against a page of
the service origin, both routes, and what a page cannot do."""

import json
import os
import re
import time
import unittest
import unittest.mock

from harness import (QUIET_WINDOW, SERVICE_PAGE, WAIT_TIMEOUT, AppTestCase, Pointer,
                     PrivateDisplay, geometry, wait_until, wm_state)

# Every command name the permission table grants to local pages, kept here by hand as the check of
# the table that the program builds from its services' commands.
GRANTED = {
    "app": ["bundle_type", "identifier", "name", "register_listener", "remove_listener",
            "supports_multiple_windows", "version", "shell_version"],
    "deep-link": ["get_current"],
    "event": ["emit", "emit_to", "listen", "unlisten"],
    "image": ["from_bytes", "from_path", "new", "rgba", "size"],
    "menu": ["append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
             "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
             "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
             "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
             "set_text", "text"],
    "notification": ["batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                     "get_active", "get_pending", "is_permission_granted", "list_channels",
                     "notify", "permission_state", "register_action_types",
                     "register_listener", "remove_active", "request_permission", "show"],
    "os": ["arch", "exe_extension", "family", "locale", "os_type", "platform", "version"],
    "path": ["basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
             "resolve_directory"],
    "resources": ["close"],
    "shell": ["open"],
    "tray": ["get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
             "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
             "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"],
    "updater": ["check", "download", "download_and_install", "install"],
    "webview": ["get_all_webviews", "internal_toggle_devtools", "webview_position",
                "webview_size"],
    "window": ["activity_name", "available_monitors", "current_monitor", "cursor_position",
               "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
               "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
               "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
               "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
               "outer_position", "outer_size", "primary_monitor", "scale_factor",
               "scene_identifier", "theme", "title"],
}
ALL_NAMES = [f"plugin:{service}|{command}" for service, commands in GRANTED.items()
             for command in commands]
DROPPED = "page call dropped: its invoke key does not match this run's key"
# The one grant each name has: the main window's pages of the application's own origin.
MAIN_WINDOW_LOCAL = {"local": True, "remote": "", "windows": ["main"], "webviews": [],
                     "scope": None}

# Settles a call into {"ok": value} or {"error": value}.
SETTLE = """
const settle = (p) => p.then((ok) => ({ ok }), (error) => ({ error }));
"""



def hostile_requests(command):
    """A script that posts hostile requests for `command` to the ipc scheme as a page's own
    script can, with the invoke key it learns from the bridge's fetch; then one more call."""
    return SETTLE + """
        const b = window.__LARKPOST_BRIDGE__;
        const realFetch = window.fetch;
        let key;
        window.fetch = (url, init) => { key = init.headers.get("Larkpost-Invoke-Key"); return realFetch(url, init); };
        await settle(b.invoke(COMMAND, { event: "x" }));
        window.fetch = realFetch;
        const post = async (body, extra) => {
          const headers = Object.assign({ "Content-Type": "application/json", "Larkpost-Callback": "1",
                                          "Larkpost-Error": "2", "Larkpost-Invoke-Key": key }, extra);
          for (const [name, value] of Object.entries(headers)) if (value === null) delete headers[name];
          const response = await fetch(b.convertFileSrc(COMMAND, "ipc"), { method: "POST", body, headers });
          return [response.status, await response.text()];
        };
        const flood = "[".repeat(20 * 1024 * 1024);
        // The message route has no answer for a message it cannot read; it drops these.
        window.ipc.postMessage(flood);
        window.ipc.postMessage(JSON.stringify({ cmd: COMMAND, callback: 1, error: 2,
                                               payload: JSON.parse("[".repeat(1000) + "]".repeat(1000)) }));
        return {
          flood: await post(flood),
          floodAsBytes: await post(flood, { "Content-Type": "application/octet-stream" }),
          deep: await post("[".repeat(1000) + "]".repeat(1000)),
          noKey: await post(flood, { "Larkpost-Invoke-Key": null }),
          textPlain: await post(flood, { "Content-Type": "text/plain" }),
          after: await settle(b.invoke(COMMAND, { event: "x" })),
        };""".replace("COMMAND", json.dumps(command))


class LocalPage(AppTestCase):
    """With the service origin unreachable the splash page stays, so calls come from the
    application's own origin."""

    serve_origin = False

    def setUp(self):
        super().setUp()
        self.app = self.start_on_local_page()

    def test_the_program_grants_the_listed_names_to_the_main_windows_local_pages_alone(self):
        table = self.app.permissions()
        self.assertEqual(len(ALL_NAMES), 121)
        self.assertEqual(sorted(table["allowed"]), sorted(ALL_NAMES))
        self.assertEqual({name: grants for name, grants in table["allowed"].items()
                          if not grants or any(g != MAIN_WINDOW_LOCAL for g in grants)}, {})
        self.assertEqual(table["denied"], {})

    def test_defines_read_only_members_in_the_top_frame_only(self):
        result = self.app.eval("""
            const b = window.__LARKPOST_BRIDGE__;
            const replaced = [];
            for (const name of ["__LARKPOST_SHELL__", "__LARKPOST_BRIDGE__", "__LARKPOST_EVENTS__", "ipc"]) {
              try { window[name] = 1; } catch (e) {}
              if (window[name] === 1) replaced.push(name);
            }
            for (const name of ["invoke", "runCallback", "ipc", "metadata"]) {
              try { b[name] = 1; } catch (e) {}
              if (b[name] === 1) replaced.push("bridge." + name);
            }
            const frame = document.createElement("iframe");
            frame.srcdoc = "<p>frame</p>";
            document.body.appendChild(frame);
            await new Promise((r) => frame.addEventListener("load", r));
            return {
              marker: window.__LARKPOST_SHELL__,
              replaced,
              pattern: b.pattern.pattern,
              frozen: Object.isFrozen(b.pattern) && Object.isFrozen(b.ipc),
              metadata: [b.metadata.currentWindow.label, b.metadata.currentWebview.label],
              path: b.plugins.path,
              src: b.convertFileSrc("a b/c", "ipc"),
              events: Object.keys(window.__LARKPOST_EVENTS__),
              frameBridge: typeof frame.contentWindow.__LARKPOST_BRIDGE__,
              frameIpc: typeof frame.contentWindow.ipc,
            };""")
        self.assertEqual(result, {
            "marker": True, "replaced": [], "pattern": "brownfield", "frozen": True,
            "metadata": ["main", "main"], "path": {"sep": "/", "delimiter": ":"},
            "src": "ipc://localhost/a%20b%2Fc", "events": ["unregisterListener"],
            "frameBridge": "undefined", "frameIpc": "undefined"})

    def test_answers_local_calls_with_their_own_messages(self):
        result = self.app.eval(SETTLE + """
            const b = window.__LARKPOST_BRIDGE__;
            return {
              emit: await settle(b.invoke("plugin:event|emit", { event: "ping" })),
              badName: await settle(b.invoke("plugin:event|emit", { event: "a b" })),
              missing: await settle(b.invoke("plugin:event|listen", { event: "ping" })),
              appCommand: await settle(b.invoke("greet")),
              dragging: await settle(b.invoke("plugin:window|start_dragging")),
              execute: await settle(b.invoke("plugin:shell|execute", { program: "sh" })),
              unknownService: await settle(b.invoke("plugin:nothing|here")),
            };""")
        self.assertEqual(result, {
            "emit": {"ok": None},
            "badName": {"error": "only alphanumeric, '-', '/', ':', '_' permitted for event names: a b"},
            "missing": {"error": "command listen missing required key handler"},
            "appCommand": {"error": "Command greet not found"},
            "dragging": {"error": "Command plugin:window|start_dragging not allowed by ACL"},
            "execute": {"error": "Command plugin:shell|execute not allowed by ACL"},
            "unknownService": {"error": "Command plugin:nothing|here not allowed by ACL"},
        })

    def test_delivers_events_to_listeners(self):
        result = self.app.eval("""
            const b = window.__LARKPOST_BRIDGE__;
            const got = [];
            const handler = b.transformCallback((event) => got.push(event));
            const id = await b.invoke("plugin:event|listen", { event: "note", handler });
            await b.invoke("plugin:event|emit", { event: "note", payload: { n: 1 } });
            const end = Date.now() + WAIT_MS;
            while (got.length === 0 && Date.now() < end) {
              await new Promise((r) => setTimeout(r, 10));
            }
            window.__LARKPOST_EVENTS__.unregisterListener("note", id);
            await b.invoke("plugin:event|emit", { event: "note", payload: { n: 2 } });
            // The second emit must reach no one.
            await new Promise((r) => setTimeout(r, QUIET_MS));
            return { got, id };""".replace("WAIT_MS", str(WAIT_TIMEOUT * 1000))
                                  .replace("QUIET_MS", str(QUIET_WINDOW * 1000)))
        self.assertEqual(result["got"], [{"event": "note", "payload": {"n": 1}, "id": result["id"]}])

    def test_the_scheme_route_answers_get_with_405_and_sends_arrays_as_bytes(self):
        result = self.app.eval(SETTLE + """
            const response = await fetch("ipc://localhost/plugin%3Aevent%7Cemit");
            const types = [];
            const realFetch = window.fetch;
            window.fetch = (url, init) => { types.push(init.headers.get("Content-Type")); return realFetch(url, init); };
            const arrayCall = await settle(window.__LARKPOST_BRIDGE__.invoke("plugin:event|emit", [1, 2, 3]));
            window.fetch = realFetch;
            return { status: response.status, text: await response.text(), types, arrayCall };""")
        self.assertEqual(result["status"], 405)
        self.assertEqual(result["text"], "only POST and OPTIONS are allowed")
        self.assertEqual(result["types"], ["application/octet-stream"])
        self.assertEqual(result["arrayCall"], {"error": "command emit missing required key event"})

    def test_channel_messages_arrive_in_order_with_long_ones_fetched(self):
        callback = self.app.eval("""
            const b = window.__LARKPOST_BRIDGE__;
            const seen = window.__channelSeen = { got: [], fetched: [] };
            const fetchUrl = b.convertFileSrc("plugin:channel|fetch", "ipc");
            const realFetch = window.fetch;
            window.fetch = (url, init) => {
              if (url === fetchUrl) seen.fetched.push(init.headers.get("Larkpost-Channel-Id"));
              return realFetch(url, init);
            };
            return b.transformCallback((data) => seen.got.push(data));""")
        long_text = "é</script>" * 20000
        messages = ["first", {"long": long_text}, "between", {"long": long_text + "2"}, "last"]
        self.app.channel_send(callback, messages)

        def all_arrived():
            seen = self.app.eval("return window.__channelSeen")
            return seen if len(seen["got"]) == len(messages) else None
        seen = wait_until(all_arrived, what="the channel's messages")
        # Compared piecewise: a diff of the long texts would bury the failure.
        self.assertEqual([data["index"] for data in seen["got"]], list(range(len(messages))))
        self.assertEqual([data["message"] == sent for data, sent in zip(seen["got"], messages)],
                         [True] * len(messages))
        self.assertEqual(len(seen["fetched"]), 2)

    def test_a_wrong_invoke_key_never_settles_and_each_drop_is_reported(self):
        self.app.expect_stderr(re.escape(DROPPED))
        settled = self.app.eval("""
            const b = window.__LARKPOST_BRIDGE__;
            let settled = false;
            const callback = b.transformCallback(() => { settled = true; }, true);
            const error = b.transformCallback(() => { settled = true; }, true);
            const headers = { "Content-Type": "application/json", "Larkpost-Callback": String(callback),
                              "Larkpost-Error": String(error), "Larkpost-Invoke-Key": "not-the-key" };
            fetch("ipc://localhost/plugin%3Aevent%7Cemit", { method: "POST", body: "{}", headers })
              .then((r) => { if (r.ok) settled = true; }, () => {});
            window.ipc.postMessage(JSON.stringify({ cmd: "plugin:event|emit", callback, error,
                                                   payload: { event: "x" }, __invokeKey: "wrong" }));
            // A call with the right key is answered once the wrong ones before it were dealt
            // with; an answer to those would follow at once.
            await b.invoke("plugin:event|emit", { event: "x" });
            await new Promise((r) => setTimeout(r, QUIET_MS));
            return settled;""".replace("QUIET_MS", str(QUIET_WINDOW * 1000)))
        self.assertFalse(settled)
        # One line for each route's call.
        wait_until(lambda: self.app.output("stderr").count(DROPPED + "\n") == 2,
                   what=lambda: f"two reports of a dropped call, got {self.app.output('stderr')!r}")

    def test_hostile_requests_get_their_errors_and_the_program_answers_afterwards(self):
        self.assertEqual(self.app.eval(hostile_requests("plugin:event|emit")), {
            "flood": [500, "request body is larger than 16 MiB"],
            "floodAsBytes": [500, "request body is larger than 16 MiB"],
            "deep": [500, "request body is nested deeper than 128 levels"],
            "noKey": [500, "missing Larkpost-Invoke-Key header"],
            "textPlain": [500, "unknown content type"],
            "after": {"ok": None},
        })

    def test_after_a_blocked_scheme_post_the_page_uses_the_message_route_until_reloaded(self):
        result = self.app.eval(SETTLE + """
            const b = window.__LARKPOST_BRIDGE__;
            const realFetch = window.fetch;
            let ipcFetches = 0;
            window.fetch = (url, init) => {
              if (String(url).startsWith("ipc:")) { ipcFetches += 1; return Promise.reject(new TypeError("blocked")); }
              return realFetch(url, init);
            };
            const first = await settle(b.invoke("plugin:event|emit", { event: "a" }));
            const second = await settle(b.invoke("plugin:event|listen", { event: "a" }));
            window.fetch = realFetch;
            return { first, second, ipcFetches };""")
        self.assertEqual(result, {"first": {"ok": None},
                                  "second": {"error": "command listen missing required key handler"},
                                  "ipcFetches": 1})


class DragRegion(AppTestCase):
    """Real presses on a drag region of the application's page, on a display of its own whose
    window manager carries out maximising and moving, as a desktop's does."""

    serve_origin = False
    MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}

    def setUp(self):
        # Made first so that it is closed last, after the program.
        screen = PrivateDisplay()
        self.addCleanup(screen.close)
        self.screen_width = screen.WIDTH
        display = unittest.mock.patch.dict(os.environ, {"DISPLAY": screen.name})
        display.start()
        self.addCleanup(display.stop)
        super().setUp()
        self.app = self.start_on_local_page()
        self.window = self.app.wait_for_window()
        self.pointer = Pointer()
        self.addCleanup(self.pointer.close)
        self.app.eval("""
            document.body.insertAdjacentHTML("beforeend", '<div data-larkpost-drag-region ' +
              'style="position: fixed; inset: 0; z-index: 2147483647"></div>');
            window.__presses = [];
            document.addEventListener("mousedown", (event) => window.__presses.push(event.detail),
                                      true);""")

    def centre(self):
        x, y, width, height = geometry(self.window)
        return x + width // 2, y + height // 2

    def gtk_maximised(self):
        return self.app.eval(
            "return await window.__LARKPOST_BRIDGE__.invoke('plugin:window|is_maximized')")

    def test_a_press_moves_nothing_and_a_double_click_toggles_maximisation(self):
        normal = geometry(self.window)
        x, y = self.centre()
        self.pointer.move(x, y)
        self.pointer.press()
        for step in range(1, 11):
            self.pointer.move(x + 20 * step, y + 12 * step)
            time.sleep(0.02)
        self.pointer.release()
        self.assertEqual(self.app.eval("return window.__presses"), [1])
        self.assertEqual(geometry(self.window), normal)
        # Apart far enough for the next press not to count as a second click.
        time.sleep(1)

        self.pointer.click(*self.centre(), count=2)
        wait_until(lambda: self.MAXIMISED <= wm_state(self.window), what="the window maximised")
        wait_until(lambda: geometry(self.window)[2] == self.screen_width,
                   what="the window as wide as the screen")
        wait_until(self.gtk_maximised, what="GTK reporting the window maximised")
        time.sleep(1)

        self.pointer.click(*self.centre(), count=2)
        wait_until(lambda: not self.MAXIMISED & wm_state(self.window), what="the window restored")
        wait_until(lambda: geometry(self.window) == normal, what="the window's size and place back")
        wait_until(lambda: not self.gtk_maximised(), what="GTK reporting the window restored")
        self.assertEqual(self.app.eval("return window.__presses"), [1, 1, 2, 1, 2])


class ServicePage(AppTestCase):
    """A page of the service origin gets the bridge, and every service command it sends is
    refused."""

    def test_every_granted_name_is_refused_from_the_service_origin(self):
        app = self.start_on_service_page()
        refused = app.eval(SETTLE + f"""
            const names = {ALL_NAMES!r};
            const results = await Promise.all(names.map((n) => settle(window.__LARKPOST_BRIDGE__.invoke(n, {{}}))));
            return results.map((r, i) => r.error === "Command " + names[i] + " not allowed by ACL");""")
        self.assertTrue(all(refused), [n for n, r in zip(ALL_NAMES, refused) if not r])

    def test_hostile_requests_are_refused_unread_and_the_program_answers_afterwards(self):
        app = self.start_on_service_page()
        self.assertEqual(app.eval(hostile_requests("plugin:os|locale")), {
            # Refused on their command and origin, as answers: no body of a remote page is read.
            **{case: [200, '"Command plugin:os|locale not allowed by ACL"']
               for case in ("flood", "floodAsBytes", "deep")},
            "noKey": [500, "missing Larkpost-Invoke-Key header"],
            "textPlain": [500, "unknown content type"],
            "after": {"error": "Command plugin:os|locale not allowed by ACL"},
        })


if __name__ == "__main__":
    unittest.main()
