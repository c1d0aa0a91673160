// The page end of the message route. It runs in the bridge's own script world, which page
// scripts cannot reach, so a page can post to the application only through it. Each text that
// window.ipc hands over goes out with the address this document was loaded from and a random id
// of this document: the application attributes a message to the document that sent it, even
// while the web view is already loading the next one. Answers come back through the deliver
// function, which passes on only those for this document.
(function () {
  "use strict";
  const handler = window.webkit.messageHandlers[__MESSAGE_HANDLER__];
  const url = location.href;
  const id = Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) =>
    byte.toString(16).padStart(2, "0"),
  ).join("");
  document.addEventListener(__SEND_EVENT__, (event) => {
    if (typeof event.detail === "string") {
      handler.postMessage(JSON.stringify({ url, document: id, text: event.detail }));
    }
  });
  Object.defineProperty(globalThis, __DELIVER_FUNCTION__, {
    value: (documentId, answer) => {
      if (documentId === id) {
        document.dispatchEvent(new CustomEvent(__ANSWER_EVENT__, { detail: answer }));
      }
    },
  });
})();
