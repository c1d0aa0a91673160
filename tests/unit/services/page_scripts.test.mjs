// Runs the notification and link-interception page scripts against a fake window, document and
// bridge, and checks what pages observe.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const source = (path) => readFileSync(new URL(`../../../src/services/${path}`, import.meta.url), 'utf8');
const notificationScript = source('notification/notification.js');
const openLinksScript = source('shell/open-links.js');

const settle = () => new Promise((resolve) => setImmediate(resolve));

// A rejected answer that records whether anyone handled it. A native rejected promise would make
// the test runner fail the test when a script leaves it unhandled, which the notification script
// does on purpose.
class Rejection {
  constructor(reason, rejections) {
    Object.assign(this, { reason, rejections, handled: false });
    rejections.push(this);
  }
  then(onFulfilled, onRejected) {
    this.handled = true;
    if (typeof onRejected !== 'function') {
      return new Rejection(this.reason, this.rejections);
    }
    return Promise.resolve().then(() => onRejected(this.reason));
  }
  catch(onRejected) {
    return this.then(undefined, onRejected);
  }
}

// A bridge whose answers are set per command: a value resolves, `{ reject: value }` rejects.
function fakeBridge(answers = {}) {
  const calls = [];
  const rejections = [];
  return {
    calls,
    unhandled: () => rejections.filter((r) => !r.handled).map((r) => r.reason),
    invoke(cmd, payload) {
      calls.push({ cmd, payload });
      const answer = answers[cmd];
      if (answer && typeof answer === 'object' && 'reject' in answer) {
        return new Rejection(answer.reject, rejections);
      }
      return Promise.resolve(answer === undefined ? null : answer);
    },
  };
}

// Calls as plain data: objects made inside the script's context have that context's prototypes.
const plain = (value) => JSON.parse(JSON.stringify(value));

function loadNotification(answers) {
  const bridge = fakeBridge(answers);
  const window = { __LARKPOST_BRIDGE__: bridge };
  vm.runInNewContext(notificationScript, { window });
  return { window, bridge };
}

test('the initial permission follows is_permission_granted', async () => {
  const cases = [
    [true, 'granted'],
    [false, 'denied'],
    [null, 'default'],
  ];
  for (const [granted, permission] of cases) {
    const { window, bridge } = loadNotification({ 'plugin:notification|is_permission_granted': granted });
    assert.equal(window.Notification.permission, 'default');
    await settle();
    assert.equal(window.Notification.permission, permission);
    assert.deepEqual(bridge.calls.map((c) => c.cmd), ['plugin:notification|is_permission_granted']);
  }
});

test('refused calls leave the permission at default and their refusals unhandled', async () => {
  const refusal = (command) => `Command plugin:notification|${command} not allowed by ACL`;
  const { window, bridge } = loadNotification({
    'plugin:notification|is_permission_granted': { reject: refusal('is_permission_granted') },
    'plugin:notification|notify': { reject: refusal('notify') },
  });
  new window.Notification('Not shown');
  await settle();
  assert.equal(window.Notification.permission, 'default');
  assert.deepEqual(bridge.unhandled(), [refusal('is_permission_granted'), refusal('notify')]);
});

test('the constructor stamps the title into the caller options, freezes them and sends them', async () => {
  const { window, bridge } = loadNotification({ 'plugin:notification|is_permission_granted': true });
  const options = { title: 'ignored', body: 'From Ada' };
  new window.Notification('New mail', options);
  window.Notification('Only a title');

  const sent = bridge.calls.filter((c) => c.cmd === 'plugin:notification|notify');
  assert.equal(sent.length, 2);
  assert.equal(sent[0].payload.options, options);
  assert.equal(options.title, 'New mail');
  assert.ok(Object.isFrozen(options));
  assert.deepEqual({ ...sent[1].payload.options }, { title: 'Only a title' });
  assert.ok(Object.isFrozen(sent[1].payload.options));
});

test('the permission is read-only for pages', async () => {
  const { window } = loadNotification({ 'plugin:notification|is_permission_granted': true });
  await settle();
  assert.throws(() => {
    window.Notification.permission = 'denied';
  }, { message: 'Readonly property' });
  assert.equal(window.Notification.permission, 'granted');
  const descriptor = Object.getOwnPropertyDescriptor(window.Notification, 'permission');
  assert.equal(descriptor.enumerable, true);
  assert.equal(typeof descriptor.get, 'function');
});

test('Notification and requestPermission can be replaced by the page', () => {
  const { window } = loadNotification({});
  window.Notification.requestPermission = null;
  assert.equal(window.Notification.requestPermission, null);
  window.Notification = 1;
  assert.equal(window.Notification, 1);
});

test('requestPermission resolves with the answer and stores prompts as default', async () => {
  const cases = [
    ['granted', 'granted'],
    ['denied', 'denied'],
    ['prompt', 'default'],
    ['prompt-with-rationale', 'default'],
  ];
  for (const [answer, stored] of cases) {
    const { window } = loadNotification({
      'plugin:notification|is_permission_granted': true,
      'plugin:notification|request_permission': answer,
    });
    await settle();
    assert.equal(await window.Notification.requestPermission(), answer);
    assert.equal(window.Notification.permission, stored);
  }
});

test('a refused requestPermission rejects with the refusal and keeps the permission', async () => {
  const refusal = 'Command plugin:notification|request_permission not allowed by ACL';
  const { window } = loadNotification({
    'plugin:notification|is_permission_granted': false,
    'plugin:notification|request_permission': { reject: refusal },
  });
  await settle();
  await assert.rejects(window.Notification.requestPermission(), (reason) => reason === refusal);
  assert.equal(window.Notification.permission, 'denied');
});

// Just enough DOM for the link interception: elements with a parent chain and closest('a').
class FakeElement {
  constructor(localName, properties = {}, parent = null) {
    Object.assign(this, { localName, parentElement: parent, href: '', target: '' }, properties);
  }
  closest(selector) {
    for (let element = this; element; element = element.parentElement) {
      if (element.localName === selector) return element;
    }
    return null;
  }
}

function loadOpenLinks({ readyState = 'complete', withBody = true, answer } = {}) {
  const bridge = fakeBridge({ 'plugin:shell|open': answer });
  const listeners = {};
  const body = withBody
    ? new FakeElement('body', { addEventListener: (type, fn) => (listeners[`body:${type}`] = fn) })
    : null;
  const window = {
    __LARKPOST_BRIDGE__: bridge,
    addEventListener: (type, fn, capture) => (listeners[`window:${type}:${capture}`] = fn),
  };
  const document = { readyState, body };
  vm.runInNewContext(openLinksScript, { window, document, Element: FakeElement });
  const click = (target) => {
    const event = { target, defaultPrevented: false, preventDefault() { this.defaultPrevented = true; } };
    listeners['body:click'](event);
    return event.defaultPrevented;
  };
  return { bridge, body, listeners, click };
}

test('links that would open a new window go to plugin:shell|open', () => {
  const cases = [
    ['https://example.org/a', '_blank', true],
    ['http://example.org/', '_blank', true],
    ['mailto:ada@example.org', '_blank', true],
    ['tel:+4930', '_blank', true],
    ['https://example.org/', '', false],
    ['https://example.org/', '_self', false],
    ['https://example.org/', '_BLANK', false],
    ['ftp://example.org/', '_blank', false],
    ['javascript:alert(1)', '_blank', false],
    ['', '_blank', false],
  ];
  for (const [href, target, intercepted] of cases) {
    const { bridge, body, click } = loadOpenLinks();
    const anchor = new FakeElement('a', { href, target }, body);
    const inner = new FakeElement('span', {}, anchor);
    assert.equal(click(inner), intercepted, `${href} ${target}`);
    assert.deepEqual(plain(bridge.calls), intercepted ? [{ cmd: 'plugin:shell|open', payload: { path: href } }] : []);
  }
});

test('clicks outside anchors keep their default action', () => {
  const { bridge, body, click } = loadOpenLinks();
  assert.equal(click(new FakeElement('button', {}, body)), false);
  assert.deepEqual(bridge.calls, []);
});

test('a refused open is swallowed', async () => {
  const { bridge, body, click } = loadOpenLinks({ answer: { reject: 'Command plugin:shell|open not allowed by ACL' } });
  assert.equal(click(new FakeElement('a', { href: 'https://example.org', target: '_blank' }, body)), true);
  await settle();
  assert.deepEqual(bridge.unhandled(), []);
});

test('the click listener waits for DOMContentLoaded while the document loads', () => {
  const { listeners } = loadOpenLinks({ readyState: 'loading' });
  assert.equal(listeners['body:click'], undefined);
  listeners['window:DOMContentLoaded:true']();
  assert.equal(typeof listeners['body:click'], 'function');

  const interactive = loadOpenLinks({ readyState: 'interactive' });
  assert.equal(typeof interactive.listeners['body:click'], 'function');

  const bodiless = loadOpenLinks({ withBody: false });
  assert.deepEqual(Object.keys(bodiless.listeners), []);
});
