// The skin's start-up script: a pool of named messages that the other
// scripts bind to and trigger.
var messagePool = {};

function bindMessage(name, callback) {
    (messagePool[name] = messagePool[name] || []).push(callback);
}

function triggerMessage(name, values) {
    (messagePool[name] || []).forEach(function (callback) { callback.apply(null, values || []); });
}

// The main window's view commands: each shows or hides parts of the layout;
// the program reads back which parts are shown.
function toggleComponent(id) {
    var component = getComponent(id);
    if (component) component.visible = !component.visible;
}

function setComponentVisible(id, visible) {
    var component = getComponent(id);
    if (component) component.visible = visible;
}

function toggleFxLine() { toggleComponent('fxLine'); }
function browseCollection() { toggleComponent('session'); }
function toggleSamplers() { toggleComponent('samplerLineA'); }
function toggleLocators() { toggleComponent('extendedLineA'); }
function toggleCovers() { toggleComponent('controlDeckA'); toggleComponent('controlDeckB'); }
function showSensitivZone() { setComponentVisible('sensitivZone', true); }
function hideSensitivZone() { setComponentVisible('sensitivZone', false); }
function toggleComponentState(name, state) { triggerMessage('componentState', [name, state]); }
