// Puts the system-information object on window: seven text values computed once when the
// application started. The object and the property are read-only for pages.
(function () {
  'use strict';

  const description = Object.freeze(__LARKPOST_OS_DESCRIPTION__);
  Object.defineProperty(window, '__LARKPOST_OS__', {
    value: description,
    writable: false,
    configurable: false,
    enumerable: true,
  });
})();
