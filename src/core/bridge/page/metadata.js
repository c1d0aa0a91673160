// Which window and web view this page lives in.
(function () {
  "use strict";
  Object.defineProperty(window.__LARKPOST_BRIDGE__, "metadata", {
    value: Object.freeze({
      currentWindow: Object.freeze({ label: __WINDOW_LABEL__ }),
      currentWebview: Object.freeze({ label: __WEBVIEW_LABEL__ }),
    }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
})();
