// Elements that carry the drag-region attribute move the window: a press asks for a drag, a
// double press toggles maximisation.
(function () {
  "use strict";
  const ATTRIBUTE = __DRAG_ATTRIBUTE__;
  const INTERACTIVE = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
  const INTERACTIVE_ROLES = new Set([
    "button", "checkbox", "combobox", "link", "listbox", "menuitem", "menuitemcheckbox",
    "menuitemradio", "option", "radio", "scrollbar", "searchbox", "slider", "spinbutton",
    "switch", "tab", "textbox", "treeitem",
  ]);
  const interactive = (element) =>
    INTERACTIVE.has(element.tagName) ||
    element.isContentEditable ||
    (element.hasAttribute("tabindex") && element.getAttribute("tabindex") !== "-1") ||
    INTERACTIVE_ROLES.has(element.getAttribute("role"));

  function inDragRegion(target) {
    for (let element = target; element instanceof Element; element = element.parentElement) {
      if (element.hasAttribute(ATTRIBUTE)) {
        const value = element.getAttribute(ATTRIBUTE);
        if (value === "deep") return true;
        if (value === "" || value === "true") return element === target;
        return false;
      }
      if (interactive(element)) return false;
    }
    return false;
  }

  document.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
    if (!inDragRegion(event.target)) return;
    event.preventDefault();
    const command =
      event.detail === 2 ? "plugin:window|internal_toggle_maximize" : "plugin:window|start_dragging";
    window.__LARKPOST_BRIDGE__.invoke(command).catch(() => {});
  });
})();
