// Replaces the browser's Notification interface: each notification becomes a desktop
// notification sent by the application, and the permission comes from the application.
(function () {
  'use strict';

  let permission = 'default';
  // Only this script's own writes may change the permission; a page's assignment throws.
  let permissionWritable = false;

  function invoke(cmd, payload) {
    return window.__LARKPOST_BRIDGE__.invoke(cmd, payload);
  }

  function Notification(title, options) {
    const notificationOptions = options || {};
    notificationOptions.title = title;
    Object.freeze(notificationOptions);
    invoke('plugin:notification|notify', { options: notificationOptions });
  }

  function storePermission(value) {
    permissionWritable = true;
    try {
      Notification.permission = value;
    } finally {
      permissionWritable = false;
    }
  }

  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get: () => permission,
    set: (value) => {
      if (!permissionWritable) {
        throw new Error('Readonly property');
      }
      permission = value;
    },
  });

  Notification.requestPermission = async function () {
    const answer = await invoke('plugin:notification|request_permission');
    storePermission(answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer);
    return answer;
  };

  window.Notification = Notification;

  // A rejected query leaves the permission at "default"; the rejection is left unhandled.
  invoke('plugin:notification|is_permission_granted').then((granted) => {
    storePermission(granted === null ? 'default' : granted ? 'granted' : 'denied');
  });
})();
