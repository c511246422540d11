// The main window's view commands: they show and hide the parts of the
// window and size the session to what it shows. The program runs them for
// its menu commands and reads back which parts are shown.

// Shown states: -1 until first asked, then read from the skin.
var samplersShown = -1;
var locatorsShown = -1;
var coversShown = -1;
// The decks' plug-in row; nothing in this skin shows it.
var playerPluginRowShown = false;
var playersShown = true;
// The pending full-screen bar timer, -1 for none.
var fullScreenBarTimer = -1;

var playerBaseHeight = 253;
var sessionBaseHeight = 255;
var samplerLinesHeight = 196;
var playerLineHeight = 42;
var playerPluginRowHeight = 100;

//==============================================================================
// Small helpers: every id may be missing from a skin.
function isShown(id) {
    var c = getComponent(id);
    return c !== undefined && c.visible === true;
}

function setShown(id, shown) {
    var c = getComponent(id);
    if (c !== undefined)
        c.visible = shown ? true : false;
}

function animateShown(id, shown) {
    var c = getComponent(id);
    if (c !== undefined)
        c.animateVisible = shown ? true : false;
}

function setActive(id, active) {
    var c = getComponent(id);
    if (c !== undefined)
        c.active = active ? true : false;
}

function setHeight(id, pixels, animated) {
    var c = getComponent(id);
    if (c === undefined)
        return;
    if (animated)
        c.animatedHeight = pixels + 'px';
    else
        c.height = pixels + 'px';
}

//==============================================================================
// Generic view functions.
function toggleComponent(id) {
    var c = getComponent(id);
    if (c !== undefined)
        c.animateVisible = !c.visible;
}

function toggleVisibility(id) {
    var c = getComponent(id);
    if (c !== undefined)
        c.visible = !c.visible;
}

// The recorder's auxiliary-input controls: shown when the sound card has the
// inputs of the auxiliary input and the recording takes it.
function changeAuxControlVisibility(visible) {
    ['auxVumeter', 'auxGain', 'auxLabel'].forEach(function (id) {
        var c = getComponent(id);
        if (c !== undefined)
            c.visible = visible;
    });
}

function toggleComponentState(id, active) {
    setActive(id, active);
}

function toggleFxLine() {
    toggleComponent('fxLine');
}

// With the session hidden the collection takes its room.
function browseCollection() {
    toggleVisibility('session');
}

//==============================================================================
// Heights.
function samplersAreShown() {
    if (samplersShown === -1)
        samplersShown = isShown('samplerLineA');
    return samplersShown;
}

function locatorsAreShown() {
    if (locatorsShown === -1)
        locatorsShown = isShown('extendedLineA');
    return locatorsShown;
}

function coversAreShown() {
    if (coversShown === -1)
        coversShown = isShown('controlDeckA');
    return coversShown;
}

function getSessionHeight() {
    var height = sessionBaseHeight;
    if (samplersAreShown())
        height += samplerLinesHeight;
    else if (locatorsAreShown())
        height += playerLineHeight;
    if (playerPluginRowShown)
        height += playerPluginRowHeight;
    return height;
}

function getPlayerHeight() {
    var height = playerBaseHeight;
    if (locatorsAreShown())
        height += playerLineHeight;
    if (playerPluginRowShown)
        height += playerPluginRowHeight;
    return height;
}

//==============================================================================
// Locators.
function setLocatorsVisible(shown) {
    locatorsShown = shown ? true : false;
    samplersAreShown();
    setHeight('session', getSessionHeight(), false);
    setHeight('playerA', getPlayerHeight(), false);
    setHeight('playerB', getPlayerHeight(), false);
    setShown('extendedLineA', locatorsShown);
    setShown('extendedLineB', locatorsShown);
    setActive('memoryToggler1', locatorsShown);
    setActive('memoryToggler2', locatorsShown);
}

function toggleLocators() {
    setLocatorsVisible(!locatorsAreShown());
}

//==============================================================================
// Samplers: the mixer follows with its four-source cases.
function setSamplersVisible(shown) {
    samplersShown = shown ? true : false;
    animateShown('samplerLineA', samplersShown);
    animateShown('samplerLineB', samplersShown);
    setHeight('session', getSessionHeight(), true);

    if (samplersShown) {
        if (isShown('mixer2sources')) {
            var withCue = isShown('cueSwitchBlockA');
            switchCase('mixer', '4p');
            setMixerMode(1);
            setShown('cueLine', withCue);
            var volumeLine = getComponent('volumeLine');
            if (volumeLine !== undefined)
                volumeLine.maxHeight = withCue ? '157px' : '178px';
            setShown('sourceAndCueLine_4sources', true);
        } else if (isShown('extern2sources')) {
            switchCase('mixer', 'extern4p');
            setMixerMode(3);
            setShown('sourceAndCueLine_4sourcesExtern', true);
        }
    } else {
        if (isShown('mixer4sources')) {
            var cueShown = isShown('cueLine');
            switchCase('mixer', '2p');
            setMixerMode(0);
            setShown('cueSwitchBlockA', cueShown);
            setShown('cueSwitchBlockB', cueShown);
            setShown('sourceAndCueLine_2sources', true);
        } else if (isShown('extern4sources')) {
            switchCase('mixer', 'extern2p');
            setMixerMode(2);
            setShown('sourceAndCueLine_2sourcesExtern', true);
        }
    }
}

function toggleSamplers() {
    setSamplersVisible(!samplersAreShown());
}

//==============================================================================
// Covers and external control of the decks.
function setCoversVisible(shown) {
    coversShown = shown ? true : false;
    setShown('controlDeckA', coversShown);
    setShown('controlDeckB', coversShown);
    setActive('coverTogglerA', coversShown);
    setActive('coverTogglerB', coversShown);
}

function toggleCovers() {
    setCoversVisible(!coversAreShown());
}

// A control deck's overlay ('1' left, '2' right), shown or hidden wherever
// the arrangement (regular or goofy) puts it: in deck A's or deck B's area.
function toggleExtControl(deck, shown) {
    setShown('extDeck' + deck + 'OnA', shown ? true : false);
    setShown('extDeck' + deck + 'OnB', shown ? true : false);
}

//==============================================================================
// Players (no command uses it).
function togglePlayers() {
    playersShown = !playersShown;
    setHeight('session', playersShown ? 400 : 267, true);
    animateShown('playerA', playersShown);
    animateShown('playerB', playersShown);
}

//==============================================================================
// Slip mode and the waveform buttons of the decks.
function changeSlipState(deck, state) {
    setActive('slip' + deck, state > 0);
    triggerMessage('slipState', [deck, state]);
}

function changeSlipAState(state) {
    changeSlipState('A', state);
}

function changeSlipBState(state) {
    changeSlipState('B', state);
}

function forceDisplayOfWaveformButtonsA(shown) {
    setShown('waveformButtonsA', shown ? true : false);
}

function forceDisplayOfWaveformButtonsB(shown) {
    setShown('waveformButtonsB', shown ? true : false);
}

//==============================================================================
// The full-screen bar: one shared timer; starting a delay cancels the pending one.
function clearTimerFullScreenBar() {
    if (fullScreenBarTimer !== -1) {
        clearTimeout(fullScreenBarTimer);
        fullScreenBarTimer = -1;
    }
}

function startFullScreenBarTimer(script, delay) {
    clearTimerFullScreenBar();
    fullScreenBarTimer = setTimeout(script, delay);
}

function showSensitivZone() {
    setShown('sensitivZone', true);
    switchCase('toolbarWin', 'fullScreen');
    startFullScreenBarTimer('hideFullScreenBarNow();', 1000);
}

function hideSensitivZone() {
    var bar = getComponent('menuBar');
    if (bar !== undefined)
        bar.y = '0px';
    setShown('sensitivZone', false);
    switchCase('toolbarWin', 'window');
    clearTimerFullScreenBar();
}

function showFullScreenBar() {
    startFullScreenBarTimer('slideFullScreenBarIn();', 500);
}

function hideFullScreenBar() {
    startFullScreenBarTimer('hideFullScreenBarNow();', 200);
}

function slideFullScreenBarIn() {
    fullScreenBarTimer = -1;
    var bar = getComponent('menuBar');
    if (bar !== undefined)
        bar.animatedY = '0px';
}

// A modal window keeps the bar: try again later.
function hideFullScreenBarNow() {
    if (isModalComponentPresent()) {
        fullScreenBarTimer = setTimeout('hideFullScreenBarNow();', 500);
        return;
    }
    fullScreenBarTimer = -1;
    if (isMouseOver('menuBar'))
        return;
    var bar = getComponent('menuBar');
    if (bar !== undefined)
        bar.animatedY = '-25px';
}
