// The page end of the message route. It runs in the bridge's own script world, which page
// scripts cannot reach, so a page can post to the application only through it. Each text that
// window.ipc hands over goes out with the address this document was loaded from and a random id
// of this document: the application attributes a message to the document that sent it, even
// while the web view is already loading the next one. Answers come back through the deliver
// function, which passes on only those for this document.
//
// The message route is the fallback for pages whose scheme route fails, so the handler and the
// id are taken when the document first sends, not in every document at its start: a page that
// never uses the route does not pay for them (over 1 MiB of its web process). Page scripts cannot
// reach this world's objects, so a handler looked up then is the same one.
(function () {
  "use strict";
  const url = location.href;
  let id;
  const documentId = () => {
    if (id === undefined) {
      id = Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) =>
        byte.toString(16).padStart(2, "0"),
      ).join("");
    }
    return id;
  };
  document.addEventListener(__SEND_EVENT__, (event) => {
    if (typeof event.detail !== "string") return;
    const envelope = JSON.stringify({ url, document: documentId(), text: event.detail });
    // The application refuses a message of more characters than it takes bytes, so one that
    // large is not sent at all.
    if (envelope.length > __MAX_MESSAGE_BYTES__) {
      console.warn("Larkpost: a window.ipc message over " + __MAX_MESSAGE_BYTES__ + " bytes was dropped");
      return;
    }
    window.webkit.messageHandlers[__MESSAGE_HANDLER__].postMessage(envelope);
  });
  Object.defineProperty(globalThis, __DELIVER_FUNCTION__, {
    value: (answeredDocument, answer) => {
      // Before its first message a document has no id, and no answer can be for it.
      if (id !== undefined && answeredDocument === id) {
        document.dispatchEvent(new CustomEvent(__ANSWER_EVENT__, { detail: answer }));
      }
    },
  });
})();
