-- Player settings: the window size and the keys of the sixteen buttons.
Render = { Resolution = { 640, 480 }, Fullscreen = false }
Wii = { Graphics = false, Data = false }

Keyboard = {
  [KEY.UP] = BTN.UP, [KEY.DOWN] = BTN.DOWN, [KEY.LEFT] = BTN.LEFT, [KEY.RIGHT] = BTN.RIGHT,
  [KEY.W] = BTN.UP, [KEY.S] = BTN.DOWN, [KEY.A] = BTN.LEFT, [KEY.D] = BTN.RIGHT,
  [KEY.SPACE] = BTN.JUMP,
  [KEY.RETURN] = { BTN.OK, BTN.CHECK },
}
