-- Player settings for the Brindlemark demo. Only the names BTN, KEY and
-- Joystick exist here: no print, no string or math library.

-- Window width: 640 gives a 640x480 window, 1280 doubles it (1280x960),
-- 1920 triples it. The height follows from the width.
Render = {
  Resolution = { 640, 480 },
  Fullscreen = false,
}

-- High-detail images from wiidata/ (Graphics) and wiidata/ before data/
-- for every other file (Data).
Wii = {
  Graphics = false,
  Data = false,
}

-- Keys to buttons: a key may drive several buttons (a list), and several
-- keys may share one button.
Keyboard = {
  [KEY.UP] = BTN.UP,       [KEY.W] = BTN.UP,
  [KEY.DOWN] = BTN.DOWN,   [KEY.S] = BTN.DOWN,
  [KEY.LEFT] = BTN.LEFT,   [KEY.A] = BTN.LEFT,
  [KEY.RIGHT] = BTN.RIGHT, [KEY.D] = BTN.RIGHT,
  [KEY.SPACE] = { BTN.JUMP, BTN.OK },
  [KEY.RETURN] = BTN.OK,
  [KEY.KP_ENTER] = BTN.OK,
}
