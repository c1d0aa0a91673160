// Runs the bridge's core page script in Node against a fake window whose fetches the test
// answers, and checks how channel messages reach their callbacks.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const source = (name) =>
  readFileSync(new URL(`../../../src/core/bridge/page/${name}.js`, import.meta.url), 'utf8');

// The values the application substitutes into the script (page_names.h).
const FETCH_URL = 'ipc://localhost/' + encodeURIComponent('plugin:channel|fetch');
const substitutions = {
  __INVOKE_KEY__: 'key',
  __HEADERS__: {
    callback: 'Larkpost-Callback',
    error: 'Larkpost-Error',
    invokeKey: 'Larkpost-Invoke-Key',
    response: 'Larkpost-Response',
    channel: 'Larkpost-Channel-Id',
  },
  __KEY_MEMBER__: '__invokeKey',
  __SERIALIZE_KEY__: '__larkpostSerialize',
  __CHANNEL_FETCH__: 'plugin:channel|fetch',
  __FREEZE_PROTOTYPE__: false,
  __ANSWER_EVENT__: 'larkpost-ipc-answer',
};
const routeNames = {
  __MESSAGE_HANDLER__: 'larkpost',
  __SEND_EVENT__: 'larkpost-ipc-send',
  __ANSWER_EVENT__: 'larkpost-ipc-answer',
  __DELIVER_FUNCTION__: '__larkpostDeliver',
  __MAX_MESSAGE_BYTES__: 16 * 1024 * 1024,
};
const filled = (name, values) =>
  Object.entries(values).reduce(
    (text, [placeholder, value]) => text.replaceAll(placeholder, JSON.stringify(value)),
    source(name),
  );
const core = filled('bridge_core', substitutions);

const settle = () => new Promise((resolve) => setImmediate(resolve));

// A page with the bridge, whose channel fetches wait until the test answers them by held id.
function loadPage() {
  const fetches = new Map();
  const rethrown = [];
  const window = {
    crypto: globalThis.crypto,
    document: new EventTarget(),
    Headers,
    console,
    setInterval,
    clearInterval,
    queueMicrotask: (task) => {
      try {
        task();
      } catch (error) {
        rethrown.push(error);
      }
    },
    fetch(url, init) {
      assert.equal(url, FETCH_URL);
      assert.equal(init.headers.get('Larkpost-Invoke-Key'), 'key');
      const id = init.headers.get('Larkpost-Channel-Id');
      return new Promise((resolve) => fetches.set(id, resolve));
    },
  };
  window.window = window;
  const context = vm.createContext(window);
  vm.runInContext(source('bridge_object'), context);
  vm.runInContext(core, context);
  const bridge = window.__LARKPOST_BRIDGE__;
  const channels = bridge[Symbol.for('larkpost.channels')];
  const received = (id) => {
    const got = [];
    bridge.callbacks.set(id, (data) => got.push(JSON.parse(JSON.stringify(data))));
    return got;
  };
  // Answers the fetch of held message `heldId` with `message`, or as the application answers an
  // id it does not hold when `message` is undefined.
  const answer = async (heldId, message) => {
    assert.ok(fetches.has(heldId), `no fetch of held message ${heldId}`);
    const ok = message !== undefined;
    fetches.get(heldId)({
      headers: new Headers({
        'Larkpost-Response': ok ? 'ok' : 'error',
        'Content-Type': ok ? 'application/json' : 'text/plain',
      }),
      json: async () => message,
      text: async () => 'data not found',
    });
    await settle();
  };
  return { bridge, channels, received, answer, fetches, rethrown };
}

test('held messages are fetched at once and delivered in order with the inline ones', async () => {
  const { channels, received, answer, fetches } = loadPage();
  const got = received(7);
  channels.held(7, 0, '1');
  channels.message(7, 1, 'b');
  channels.held(7, 2, '2');
  channels.message(7, 3, 'd');
  await settle();
  assert.deepEqual([...fetches.keys()], ['1', '2']);
  assert.deepEqual(got, []);

  await answer('2', 'c');
  assert.deepEqual(got, []);
  await answer('1', { large: 'a' });
  assert.deepEqual(got, [
    { message: { large: 'a' }, index: 0 },
    { message: 'b', index: 1 },
    { message: 'c', index: 2 },
    { message: 'd', index: 3 },
  ]);

  channels.message(7, 4, 'e');
  assert.deepEqual(got.at(-1), { message: 'e', index: 4 });
});

test('a failed fetch drops its message only, and other callbacks never wait', async () => {
  const { channels, received, answer } = loadPage();
  const got = received(7);
  const other = received(8);
  channels.held(7, 0, '1');
  channels.message(7, 1, 'after');
  channels.message(8, 0, 'elsewhere');
  assert.deepEqual(other, [{ message: 'elsewhere', index: 0 }]);
  assert.deepEqual(got, []);
  await answer('1', undefined);
  assert.deepEqual(got, [{ message: 'after', index: 1 }]);
});

test('a callback that throws does not hold back the messages behind it', async () => {
  const { bridge, channels, answer, rethrown } = loadPage();
  const got = [];
  bridge.callbacks.set(7, (data) => {
    if (data.index === 0) throw new Error('page error');
    got.push(data.message);
  });
  channels.held(7, 0, '1');
  channels.message(7, 1, 'next');
  await answer('1', 'first');
  assert.deepEqual(got, ['next']);
  assert.deepEqual(rethrown.map((error) => error.message), ['page error']);
});

// The page's own world and the relay's world share the document, as two script worlds of one page
// do; the relay's handler records what it would send to the application.
function loadWorlds(url, names = routeNames) {
  const document = new EventTarget();
  const sent = [];
  const warnings = [];
  const relayWorld = {
    crypto: globalThis.crypto,
    console: { warn: (text) => warnings.push(text) },
    CustomEvent,
    document,
    location: { href: url },
    webkit: { messageHandlers: { larkpost: { postMessage: (text) => sent.push(JSON.parse(text)) } } },
  };
  relayWorld.window = relayWorld;
  relayWorld.globalThis = relayWorld;
  vm.runInContext(filled('message_relay', names), vm.createContext(relayWorld));
  const pageWorld = { crypto: globalThis.crypto, document, console, EventTarget, CustomEvent, Headers };
  pageWorld.window = pageWorld;
  const page = vm.createContext(pageWorld);
  vm.runInContext(filled('ipc_channel', routeNames), page);
  vm.runInContext(source('bridge_object'), page);
  vm.runInContext(core, page);
  return {
    sent,
    warnings,
    page: pageWorld,
    deliver: vm.runInContext('__larkpostDeliver', relayWorld),
  };
}

test('the relay sends what window.ipc gets with its document, and answers only that document', () => {
  const { sent, page, deliver } = loadWorlds('app://localhost/index.html');
  page.ipc.postMessage('{"cmd":"a"}');
  assert.equal(sent.length, 1);
  const [{ url, document, text }] = sent;
  assert.deepEqual({ url, text }, { url: 'app://localhost/index.html', text: '{"cmd":"a"}' });
  assert.match(document, /^[0-9a-f]{32}$/);

  const got = [];
  page.__LARKPOST_BRIDGE__.callbacks.set(5, (data) => got.push(data));
  deliver('another document', JSON.stringify({ id: 5, data: 'not for this page' }));
  deliver(document, JSON.stringify({ id: 5, data: 'answer' }));
  assert.deepEqual(got, ['answer']);

  // Another document of the same address is another document.
  const other = loadWorlds('app://localhost/index.html');
  other.page.ipc.postMessage('x');
  assert.notEqual(other.sent[0].document, document);
});

test('the relay does not send a message the application would refuse as too large', () => {
  const { sent, warnings, page } = loadWorlds('app://localhost/', {
    ...routeNames,
    __MAX_MESSAGE_BYTES__: 120,
  });
  page.ipc.postMessage('x'.repeat(20));
  page.ipc.postMessage('x'.repeat(120));
  assert.deepEqual(sent.map(({ text }) => text.length), [20]);
  assert.equal(warnings.length, 1);
});
