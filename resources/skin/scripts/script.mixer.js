// The mixer's mode and the effect line's mode, announced to the other
// scripts through the message pool.
//   mixer mode 0: two sources, internal mixer; 1: four sources, internal;
//              2: two sources, external mixer; 3: four sources, external.
var mixerMode = 0;
var fxDualMode = false;

function setMixerMode(mode) {
    mixerMode = mode;
    triggerMessage('mixerMode', [mode]);
}

function getMixerMode() {
    return mixerMode;
}

// Dual mode shows both tweaks of each effect section, single mode one.
function setFxMode(dual) {
    fxDualMode = dual;
    setShown('fxDepthBlock1', dual);
    setShown('fxDepthBlock2', dual);
    triggerMessage('fxMode', [dual ? 1 : 0]);
}

function setFxToDualMode() {
    setFxMode(true);
}

function setFxToSingleMode() {
    setFxMode(false);
}
