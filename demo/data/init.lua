-- The demo game. Both script states run this file: the server half holds the
-- rules and the state of the game, the client half forwards the buttons and
-- draws what the server sends back.
GAME = { Title = "Brindlemark Demo" }

if SERVER then
  include("server.lua")
else
  include("client.lua")
end
