// The skin's start-up script: a pool of named messages that the other
// scripts bind to and trigger.
var messagePool = {};

function bindMessage(name, callback) {
    (messagePool[name] = messagePool[name] || []).push(callback);
}

function triggerMessage(name, values) {
    (messagePool[name] || []).forEach(function (callback) { callback.apply(null, values || []); });
}
