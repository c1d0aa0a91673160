// Hands links that would open a new window (target "_blank") to the desktop's default handler
// through "plugin:shell|open" instead. Every other click keeps its default action.
(function () {
  'use strict';

  const OPENABLE = ['http://', 'https://', 'mailto:', 'tel:'];

  function anchorOf(target) {
    const element = target instanceof Element ? target : target && target.parentElement;
    return element ? element.closest('a') : null;
  }

  function onClick(event) {
    const anchor = anchorOf(event.target);
    // An SVG anchor's target is not a string, so it never reaches the href checks.
    if (!anchor || anchor.target !== '_blank') {
      return;
    }
    const href = anchor.href;
    if (!href || !OPENABLE.some((prefix) => href.startsWith(prefix))) {
      return;
    }
    event.preventDefault();
    window.__LARKPOST_BRIDGE__.invoke('plugin:shell|open', { path: href }).catch(() => {});
  }

  function attach() {
    const body = document.body;
    if (body) {
      body.addEventListener('click', onClick);
    }
  }

  if (document.readyState === 'interactive' || document.readyState === 'complete') {
    attach();
  } else {
    window.addEventListener('DOMContentLoaded', attach, true);
  }
})();
