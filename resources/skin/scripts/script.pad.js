// The sampler pads: a pad's volume slider shows its level on the pad's
// volume icon (five steps).
function padVolumeIcon(value) {
    var step = Math.max(0, Math.min(4, Math.round(value * 4)));
    return 'images/night/labels/sampler/vol_icon_0' + step + '.png';
}

function handlePadVolumeChange(value, id) {
    var icon = getComponent(id + 'Icon');
    if (icon !== undefined)
        icon.backgroundImage = padVolumeIcon(value);
}

// The save button of a sampler's bank list shows while its pads differ from
// the chosen bank.
function toggleSaveButton(samplerNo, visible) {
    var c = getComponent('saveButton' + samplerNo);
    if (c !== undefined)
        c.visible = visible == 1;
}

// The sampler's clock buttons show the clock's state (0 stopped, 1 starting,
// 2 running in phase with its deck, 3 running while the deck stands):
// "START" lit while it runs.
function toggleBeatClock(samplerNo, state) {
    var start = getComponent('startClock' + samplerNo);
    if (start !== undefined)
        start.active = state >= 2;
}
