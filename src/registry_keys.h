// registry_keys.h: the names under which the runtime keeps values in a
// script state's registry. Metatables are kept under their type names, which
// their modules own.
#pragma once

namespace registry_keys {
constexpr char kGame[] = "GAME";               // the GAME table as init.lua left it
constexpr char kNetInbox[] = "NetInbox";       // messages waiting for GAME:NetRecv, in order
constexpr char kNetHeld[] = "NetHeld";         // what the client sent before the server existed
constexpr char kNetPeer[] = "NetPeer";         // the other state (light userdata), set by the host
constexpr char kScreen[] = "screen";           // the screen object passed to GAME:Draw
constexpr char kIncludePrefix[] = "include:";  // + file name: what include gave for that file
}  // namespace registry_keys
