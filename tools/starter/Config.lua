-- The player's settings. Only BTN, KEY and Joystick exist here (no print, no
-- string or math library); a name they lack, such as BTN.JUMPP, is an error
-- that names its line.

-- Window width: 640 gives 640x480, 1280 doubles it, 1920 triples it.
Render = {
  Resolution = { 1280, 960 },
  Fullscreen = false,
}

-- Keys to buttons. A key may drive several buttons (a list); several keys
-- may share one button. Escape always quits.
Keyboard = {
  [KEY.UP] = BTN.UP,       [KEY.W] = BTN.UP,
  [KEY.DOWN] = BTN.DOWN,   [KEY.S] = BTN.DOWN,
  [KEY.LEFT] = BTN.LEFT,   [KEY.A] = BTN.LEFT,
  [KEY.RIGHT] = BTN.RIGHT, [KEY.D] = BTN.RIGHT,
  [KEY.SPACE] = { BTN.JUMP, BTN.OK },
  [KEY.RETURN] = BTN.OK,
}
