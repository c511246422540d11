// A hidden game over the collection: typing the key sequence below in the
// main window opens it, typing it again closes it. Two rackets (A at the
// left, yellow; B at the right, red) and a ball; the keys A and Q move
// racket A, P and M racket B, and the decks' pitch sliders place them too.

var gameSequenceKeys = ['cursor up', 'cursor up', 'cursor down', 'cursor down', 'cursor left', 'cursor right',
                        'cursor left', 'cursor right', 'b', 'a'];
var gameSequence = gameSequenceKeys.join(',');
var gameWatchedKeys = ['cursor up', 'cursor down', 'cursor left', 'cursor right', 'a', 'b'];
var gameRacketKeys = ['a', 'q', 'p', 'm'];
var gamePitchA = 'fam(Player)[0x1].PitchValue';
var gamePitchB = 'fam(Player)[0x2].PitchValue';
var gameTypedKeys = [];

var pongRunning = false;
var pongTimer = -1;
var pongTick = 40;
var pongRacketWidth = 30;
var pongRacketHeight = 100;
var pongRacketStep = 20;
var pongBallSize = 30;
var pongSpeedX = 20;
var pongSpeedY = 20;
var pongBallX = -1;
var pongBallY = 0;
var pongRacketAY = 0;
var pongRacketBY = 0;
// Scores stay across games.
var pongScoreA = 0;
var pongScoreB = 0;

function registerGameKeys() {
    for (var i = 0; i < gameWatchedKeys.length; ++i)
        registerKeyPressHandler(gameWatchedKeys[i], 'gameKeyPressed');
}

// Keeps the last ten keys; the full sequence toggles the game.
function gameKeyPressed(description) {
    gameTypedKeys.push(('' + description).toLowerCase());
    while (gameTypedKeys.length > gameSequenceKeys.length)
        gameTypedKeys.shift();
    if (gameTypedKeys.join(',') === gameSequence) {
        gameTypedKeys = [];
        togglePong();
    }
}

function togglePong() {
    var overlay = getComponent('pong');
    if (overlay === undefined)
        return;
    if (overlay.visible)
        stopPong();
    else
        startPong();
}

function isPongRunning() {
    return pongRunning;
}

function pongWidth() {
    return getComponent('pong').width;
}

function pongHeight() {
    return getComponent('pong').height;
}

function startPong() {
    setShown('pong', true);
    for (var i = 0; i < gameRacketKeys.length; ++i)
        registerKeyPressHandler(gameRacketKeys[i], 'pongKeyPressed');
    registerCommandHandler(gamePitchA, 'pongPitchA');
    registerCommandHandler(gamePitchB, 'pongPitchB');
    pongRunning = true;
    pongBallX = -1;
    showPongScores();
    pongTimer = setTimeout('pongStep();', pongTick);
}

function stopPong() {
    for (var i = 0; i < gameRacketKeys.length; ++i)
        unregisterKeyPressHandler(gameRacketKeys[i], 'pongKeyPressed');
    unregisterCommandHandler(gamePitchA, 'pongPitchA');
    unregisterCommandHandler(gamePitchB, 'pongPitchB');
    pongRunning = false;
    if (pongTimer !== -1) {
        clearTimeout(pongTimer);
        pongTimer = -1;
    }
    setShown('pong', false);
}

function clampRacket(y) {
    return Math.max(0, Math.min(pongHeight() - pongRacketHeight, y));
}

function placeRackets() {
    getComponent('pongRacketA').y = pongRacketAY + 'px';
    getComponent('pongRacketB').y = pongRacketBY + 'px';
}

function pongKeyPressed(description) {
    var key = ('' + description).toLowerCase();
    if (key === 'a')
        pongRacketAY = clampRacket(pongRacketAY - pongRacketStep);
    else if (key === 'q')
        pongRacketAY = clampRacket(pongRacketAY + pongRacketStep);
    else if (key === 'p')
        pongRacketBY = clampRacket(pongRacketBY - pongRacketStep);
    else if (key === 'm')
        pongRacketBY = clampRacket(pongRacketBY + pongRacketStep);
    placeRackets();
}

function pongPitchA(alias, value) {
    pongRacketAY = clampRacket((pongHeight() - pongRacketHeight) * (1 - value));
    placeRackets();
}

function pongPitchB(alias, value) {
    pongRacketBY = clampRacket((pongHeight() - pongRacketHeight) * (1 - value));
    placeRackets();
}

function showPongScores() {
    getComponent('pongScoreA').text = '' + pongScoreA;
    getComponent('pongScoreB').text = '' + pongScoreB;
}

// One move of the ball: off a racket, a point past a wall, off the top and bottom.
function pongStep() {
    pongTimer = -1;
    if (!pongRunning)
        return;
    var width = pongWidth();
    var height = pongHeight();
    if (pongBallX < 0) {
        pongBallX = Math.round((width - pongBallSize) / 2);
        pongBallY = Math.round((height - pongBallSize) / 2);
    }

    var x = pongBallX + pongSpeedX;
    var y = pongBallY + pongSpeedY;
    var leftEdge = pongRacketWidth;
    var rightEdge = width - pongRacketWidth;

    if (x <= leftEdge && y > pongRacketAY && y < pongRacketAY + pongRacketHeight) {
        x = leftEdge;
        pongSpeedX = -pongSpeedX;
    } else if (x + pongBallSize >= rightEdge && y > pongRacketBY && y < pongRacketBY + pongRacketHeight) {
        x = rightEdge - pongBallSize;
        pongSpeedX = -pongSpeedX;
    } else if (x + pongBallSize > width) {
        ++pongScoreA;
        showPongScores();
        x = leftEdge;
        y = pongRacketAY + (pongRacketHeight - pongBallSize) / 2;
    } else if (x < 0) {
        ++pongScoreB;
        showPongScores();
        x = rightEdge - pongBallSize;
        y = pongRacketBY + (pongRacketHeight - pongBallSize) / 2;
    } else if (y < 0) {
        y = 0;
        pongSpeedY = -pongSpeedY;
    } else if (y + pongBallSize > height) {
        y = height - pongBallSize;
        pongSpeedY = -pongSpeedY;
    }

    pongBallX = x;
    pongBallY = y;
    var ball = getComponent('pongBall');
    ball.x = Math.round(x) + 'px';
    ball.y = Math.round(y) + 'px';
    pongTimer = setTimeout('pongStep();', pongTick);
}
