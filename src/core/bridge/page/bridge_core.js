// The bridge's transport, its callback registry and the page side of events.
(function () {
  "use strict";
  const bridge = window.__LARKPOST_BRIDGE__;
  const INVOKE_KEY = __INVOKE_KEY__;
  const HEADERS = __HEADERS__;
  const KEY_MEMBER = __KEY_MEMBER__;
  const SERIALIZE = __SERIALIZE_KEY__;
  const CHANNEL_FETCH = __CHANNEL_FETCH__;
  const ANSWER_EVENT = __ANSWER_EVENT__;

  if (__FREEZE_PROTOTYPE__) {
    Object.freeze(Object.prototype);
  }

  const fixed = (object, name, value) =>
    Object.defineProperty(object, name, {
      value,
      writable: false,
      configurable: false,
      enumerable: true,
    });
  const deepFreeze = (value) => {
    for (const member of Object.values(value)) {
      if (member && typeof member === "object") deepFreeze(member);
    }
    return Object.freeze(value);
  };

  fixed(bridge, "pattern", deepFreeze({ pattern: "brownfield" }));

  // Payloads: bytes go as they are, everything else as JSON.
  function replacer(key, value) {
    if (value instanceof Map) return Object.fromEntries(value.entries());
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === "object" && SERIALIZE in value) {
      return value[SERIALIZE]();
    }
    return value;
  }
  function encode(payload) {
    if (payload instanceof ArrayBuffer) {
      return { type: "application/octet-stream", body: new Uint8Array(payload) };
    }
    if (ArrayBuffer.isView(payload)) {
      return {
        type: "application/octet-stream",
        body: new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength),
      };
    }
    if (Array.isArray(payload)) {
      return { type: "application/octet-stream", body: new Uint8Array(payload) };
    }
    return { type: "application/json", body: JSON.stringify(payload, replacer) };
  }

  // The scheme route is tried first; once it fails without an answer, this page load uses the
  // message route for good.
  let schemeRouteFailed = false;
  function postMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    if (schemeRouteFailed) {
      const sent = {
        cmd,
        callback,
        error,
        payload,
        [KEY_MEMBER]: INVOKE_KEY,
        options: Object.assign({}, options, { customProtocolIpcBlocked: schemeRouteFailed }),
      };
      window.ipc.postMessage(encode(sent).body);
      return;
    }
    const { type, body } = encode(payload);
    const headers = new Headers((options && options.headers) || {});
    headers.set("Content-Type", type);
    headers.set(HEADERS.callback, String(callback));
    headers.set(HEADERS.error, String(error));
    headers.set(HEADERS.invokeKey, INVOKE_KEY);
    fetch(bridge.convertFileSrc(cmd, "ipc"), { method: "POST", body, headers }).then(
      (response) => {
        const id = response.headers.get(HEADERS.response) === "ok" ? callback : error;
        const kind = (response.headers.get("Content-Type") || "").split(",")[0];
        const read =
          kind === "application/json"
            ? response.json()
            : kind === "text/plain"
              ? response.text()
              : response.arrayBuffer();
        return read.then((data) => bridge.runCallback(id, data));
      },
      () => {
        console.warn(
          "Larkpost: the ipc scheme could not be reached; this page now uses window.ipc.postMessage",
        );
        schemeRouteFailed = true;
        postMessage(message);
      },
    );
  }

  // Answers of message-route calls. The relay hands them over only to the document that sent the
  // call, as {id, data} in JSON text.
  document.addEventListener(ANSWER_EVENT, (event) => {
    if (typeof event.detail !== "string") return;
    const { id, data } = JSON.parse(event.detail);
    runCallback(id, data);
  });

  const callbacks = new Map();
  function transformCallback(callback, once) {
    const random = new Uint32Array(1);
    let id;
    do {
      id = window.crypto.getRandomValues(random)[0];
    } while (callbacks.has(id));
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      return callback && callback(data);
    });
    return id;
  }
  function unregisterCallback(id) {
    callbacks.delete(id);
  }
  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        "Larkpost: no callback " + id + "; the page may have been reloaded while an operation was still running",
      );
    }
  }

  // Calls made before the transport exists wait in order and go out once it is there.
  const queue = [];
  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((answer) => {
        resolve(answer);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      const send = () => bridge.ipc({ cmd, callback, error, payload, options });
      if (bridge.ipc) {
        send();
        return;
      }
      queue.push(send);
      if (queue.length === 1) {
        const timer = setInterval(() => {
          if (!bridge.ipc) return;
          clearInterval(timer);
          for (const action of queue.splice(0)) action();
        }, 50);
      }
    });
  }

  fixed(bridge, "postMessage", postMessage);
  fixed(
    bridge,
    "ipc",
    Object.freeze((message) => bridge.postMessage(message)),
  );
  fixed(bridge, "invoke", invoke);
  fixed(bridge, "transformCallback", transformCallback);
  fixed(bridge, "unregisterCallback", unregisterCallback);
  fixed(bridge, "runCallback", runCallback);
  fixed(bridge, "callbacks", callbacks);
  fixed(
    bridge,
    "convertFileSrc",
    (filePath, protocol = "asset") => protocol + "://localhost/" + encodeURIComponent(filePath),
  );
  fixed(bridge.plugins, "path", Object.freeze({ sep: "/", delimiter: ":" }));

  // Channel messages reach their callback in the order the application sent them. A message it
  // held back is fetched at once; it and every later message for the same callback wait until
  // the fetch is in. A failed fetch drops its message and lets the later ones through.
  const waiting = new Map(); // callback id → messages behind an unfinished fetch, in order
  function deliverReady(id) {
    const queue = waiting.get(id);
    while (queue.length > 0 && queue[0].settled) {
      const { data } = queue.shift();
      if (data === undefined) continue;
      try {
        runCallback(id, data);
      } catch (error) {
        // One failing callback must not hold back the messages behind it.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
    if (queue.length === 0) waiting.delete(id);
  }
  const channels = Object.freeze({
    message(id, index, message) {
      const queue = waiting.get(id);
      if (queue) queue.push({ settled: true, data: { message, index } });
      else runCallback(id, { message, index });
    },
    held(id, index, heldId) {
      if (!waiting.has(id)) waiting.set(id, []);
      const entry = { settled: false, data: undefined };
      waiting.get(id).push(entry);
      invoke(CHANNEL_FETCH, {}, { headers: { [HEADERS.channel]: heldId } })
        .then(
          (message) => {
            entry.data = { message, index };
          },
          () => {},
        )
        .then(() => {
          entry.settled = true;
          deliverReady(id);
        });
    },
  });
  fixed(bridge, Symbol.for("larkpost.channels"), channels);

  // Event listeners of this page: event name → event id → callback id. The application
  // registers each listener here when it accepts it and delivers events through `deliver`.
  const listeners = new Map();
  const internals = Object.freeze({
    register(event, eventId, handler) {
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(eventId, handler);
    },
    deliver(message, ids) {
      const registered = listeners.get(message.event);
      if (!registered) return;
      for (const id of ids) {
        const handler = registered.get(id);
        if (handler === undefined) continue;
        message.id = id;
        runCallback(handler, message);
      }
    },
  });
  const events = Object.freeze({
    unregisterListener(event, eventId) {
      const registered = listeners.get(event);
      if (registered) registered.delete(eventId);
    },
    [Symbol.for("larkpost.events")]: internals,
  });
  Object.defineProperty(window, "__LARKPOST_EVENTS__", {
    value: events,
    writable: false,
    configurable: false,
  });
})();
