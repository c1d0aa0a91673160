// window.ipc: hands text to the message route's relay, which runs in a script world of its own,
// as the detail of a document event. What it needs is captured now, before any page script runs,
// so a page cannot swap it.
(function () {
  "use strict";
  const SEND = __SEND_EVENT__;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const target = document;
  const ipc = Object.freeze({
    postMessage(text) {
      dispatch.call(target, new Custom(SEND, { detail: String(text) }));
    },
  });
  Object.defineProperty(window, "ipc", { value: ipc, writable: false, configurable: false });
})();
