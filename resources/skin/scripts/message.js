// A small observer: callbacks bound to a message name on an object, called
// in binding order with the values of each trigger. Any object can carry
// messages; the skin's scripts use the pool of script.main.js.
var Observer = {
    bind: function (target, name, callback) {
        if (!target.__messages)
            target.__messages = {};
        (target.__messages[name] = target.__messages[name] || []).push(callback);
    },

    unbind: function (target, name, callback) {
        var list = target.__messages ? target.__messages[name] : undefined;
        if (!list)
            return;
        for (var i = list.length - 1; i >= 0; --i)
            if (list[i] === callback)
                list.splice(i, 1);
    },

    // Calls every callback bound to the name with the values as arguments;
    // a failing callback does not keep the others from running.
    trigger: function (target, name, values) {
        var list = target.__messages ? target.__messages[name] : undefined;
        if (!list)
            return 0;
        var callbacks = list.slice();
        for (var i = 0; i < callbacks.length; ++i) {
            try {
                callbacks[i].apply(target, values || []);
            } catch (e) {
                log('message ' + name + ': ' + e);
            }
        }
        return callbacks.length;
    }
};
