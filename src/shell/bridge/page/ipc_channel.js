// window.ipc: hands text to the application over the web view's script-message channel. The
// handler is captured now, before any page script runs, so a page cannot swap it.
(function () {
  "use strict";
  const handler = window.webkit.messageHandlers[__MESSAGE_HANDLER__];
  const ipc = Object.freeze({
    postMessage(text) {
      handler.postMessage(String(text));
    },
  });
  Object.defineProperty(window, "ipc", { value: ipc, writable: false, configurable: false });
})();
