// The presence marker, and the bridge object that the other scripts fill in.
(function () {
  "use strict";
  Object.defineProperty(window, "__LARKPOST_SHELL__", {
    value: true,
    writable: false,
    configurable: false,
  });
  if (!("__LARKPOST_BRIDGE__" in window)) {
    Object.defineProperty(window, "__LARKPOST_BRIDGE__", {
      value: { plugins: {} },
      writable: false,
      configurable: false,
    });
  }
})();
