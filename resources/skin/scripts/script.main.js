// The skin's start-up script: the pool of named messages that the other
// scripts bind to and trigger, the debug command, and the keys of the
// hidden game (script.misc.js).
var messageListenerPool = {};

function bindMessage(name, callback) {
    Observer.bind(messageListenerPool, name, callback);
}

function unbindMessage(name, callback) {
    Observer.unbind(messageListenerPool, name, callback);
}

function triggerMessage(name, values) {
    return Observer.trigger(messageListenerPool, name, values);
}

// What is typed into the toolbar's debug command field, run as a script in
// the global scope.
function exec(text) {
    return (0, eval)(text);
}

registerGameKeys();
