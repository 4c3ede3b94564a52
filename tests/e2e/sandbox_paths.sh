# Hostile names and links against every function that opens a file: include,
# loadfile, dofile, pbm.load, snd.music, io.open, io.exists and save. Nothing
# outside the game folder is read or written, each function refusing as it
# does for a missing file; links that stay inside keep working.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
outside="$fixture.outside"
trap 'cleanup; rm -rf "$outside"' EXIT
away=$(basename "$outside")

make_outside() {
  rm -rf "$outside"
  mkdir -p "$outside/Music"
  echo 'print("escaped") return "escaped"' >"$outside/secret.lua"
  printf '2 2\nff0000 00ff00\n01\n10\n' | perl "$E2E_DIR/bmp8.pl" "$outside/secret.bmp"
  cp "$outside/secret.bmp" "$outside/Music/secret.ogg"
  echo untouched >"$outside/victim.dat"
  cp "$outside/secret.bmp" "$outside/victim.bmp"
}

# The game folder's links: data/<kind>/up (relative, climbing out),
# data/abs.* (absolute), data/dir and data/Music/dir (folders outside), and
# data/alias.lua (inside, kept working).
make_links() {
  mkdir -p "$fixture/data/Music" "$fixture/base"
  for ext in lua bmp; do
    ln -s "../../$away/secret.$ext" "$fixture/data/up.$ext"
    ln -s "$outside/secret.$ext" "$fixture/data/abs.$ext"
  done
  ln -s "../../../$away/Music/secret.ogg" "$fixture/data/Music/up.ogg"
  ln -s "$outside/Music/secret.ogg" "$fixture/data/Music/abs.ogg"
  ln -s "$outside" "$fixture/data/dir"
  ln -s "$outside/Music" "$fixture/data/Music/dir"
  echo 'return "inside"' >"$fixture/data/real.lua"
  ln -s real.lua "$fixture/data/alias.lua"
  ln -s "$outside/victim.dat" "$fixture/base/leaf.dat"
  ln -s "$outside/victim.bmp" "$fixture/base/leaf.bmp"
  ln -s "$outside" "$fixture/base/wdir"
}

check_outside_untouched() {
  [ "$(cat "$outside/victim.dat")" = untouched ] || fail "$1: a file outside was overwritten"
  cmp -s "$outside/secret.bmp" "$outside/victim.bmp" || fail "$1: an image outside was overwritten"
  [ "$(find "$outside" | wc -l)" -eq 7 ] || fail "$1: a file was made outside: $(find "$outside")"
}

nav="No reverse or absolute folder navigation please."
leads="the name leads outside the game folder"

# The functions that end the game on a missing file: one run per name.
fatal_cases=(
  "include('$outside/secret.lua')|cannot open $outside/secret.lua: $nav"
  "include('../$away/secret.lua')|cannot open ../$away/secret.lua: $nav"
  "include('up.lua')|cannot open data/up.lua: $leads"
  "include('abs.lua')|cannot open data/abs.lua: $leads"
  "include('dir/secret.lua')|cannot open data/dir/secret.lua: $leads"
  "pbm.load('$outside/secret')|Could not load image '$outside/secret': $nav"
  "pbm.load('../$away/secret')|Could not load image '../$away/secret': $nav"
  "pbm.load('up')|Could not load image 'up' (data/up.bmp): $leads"
  "pbm.load('abs')|Could not load image 'abs' (data/abs.bmp): $leads"
  "pbm.load('dir/secret')|Could not load image 'dir/secret' (data/dir/secret.bmp): $leads"
  "snd.music('../../$away/Music/secret')|Error loading music: cannot open Music/../../$away/Music/secret.ogg: $nav"
  "snd.music('up')|Error loading music: cannot open data/Music/up.ogg: $leads"
  "snd.music('abs')|Error loading music: cannot open data/Music/abs.ogg: $leads"
  "snd.music('dir/secret')|Error loading music: cannot open data/Music/dir/secret.ogg: $leads"
)
default_config
for entry in "${fatal_cases[@]}"; do
  call=${entry%%|*}
  expected=${entry#*|}
  reset_fixture
  default_config
  make_outside
  make_links
  GAME_EXTRA="if CLIENT then $call end" idle_game
  run_headless 10
  expect_status 1
  # The message may follow the place in the script that made the call.
  case "$err" in "$expected" | *": $expected") ;; *) fail "$call: stderr was [$err], expected [$expected]" ;; esac
  grep -q escaped <<<"$out" && fail "$call ran a file outside"
  check_outside_untouched "$call"
done

# The functions that report a missing file to the script, in both states.
reset_fixture
default_config
make_outside
make_links
write data/init.lua <<LUA
local role = SERVER and "server" or "client"
local names = { "$outside/secret.lua", "../$away/secret.lua", "up.lua", "abs.lua", "dir/secret.lua" }
for _, name in ipairs(names) do
  local f, e = loadfile(name)
  assert(f == nil and e:find("^cannot open "), name .. ": " .. tostring(e))
  local ok, e2 = pcall(dofile, name)
  assert(not ok and e2 == e, name .. ": " .. tostring(e2))
  assert(io.exists(name) == false, name)
  local ok3, r = pcall(io.open, name, IO.READ)
  assert(not ok3 or r:tell() == nil, name)
end
assert(loadfile() == nil and not pcall(dofile), "standard input")
assert(loadfile("alias.lua")() == "inside" and include("alias.lua") == "inside", "a link inside")
for _, name in ipairs({ "wdir/victim.dat", "wdir/new.dat" }) do
  local f = io.open(name, IO.WRITE)
  assert(f:tell() == nil and f:putstr("x") == nil, name)
end
local f = io.open("leaf.dat", IO.WRITE)
assert(f:putstr(role) and f:close(), "leaf.dat")
if CLIENT then
  local img = pbm.create(2, 2)
  assert(img:save("wdir/victim.bmp") == nil and img:save("wdir/new.bmp") == nil)
  assert(img:save("leaf.bmp") == true)
  for _, bad in ipairs({ "$outside/victim.bmp", "../$away/victim.bmp" }) do
    assert(not pcall(img.save, img, bad), bad)
  end
end
print(role .. " refused all")
GAME = {}
function GAME:Init() end
function GAME:Think() if SERVER then error("end of test", 0) end end
function GAME:Draw() end
function GAME:NetRecv() end
LUA
run_headless 10
expect_status 1
expect_err "Server: end of test"
expect_out_has "client refused all"
expect_out_has "server refused all"
grep -q escaped <<<"$out" && fail "a file outside was run"
check_outside_untouched "the script-reported functions"
if [ ! -f "$fixture/base/leaf.dat" ] || [ -L "$fixture/base/leaf.dat" ]; then fail "base/leaf.dat is not a file of its own"; fi
if [ ! -f "$fixture/base/leaf.bmp" ] || [ -L "$fixture/base/leaf.bmp" ]; then fail "base/leaf.bmp is not a file of its own"; fi

# base/ itself a link to the outside: nothing read or written through it.
reset_fixture
default_config
make_outside
ln -s "$outside" "$fixture/base"
GAME_EXTRA=$(cat <<'LUA'
assert(io.exists("victim.dat") == false and io.open("victim.dat", IO.READ):tell() == nil)
local f = io.open("victim.dat", IO.WRITE)
assert(f:tell() == nil and f:putstr("x") == nil and f:close() == nil)
if CLIENT then assert(pbm.create():save("victim.bmp") == nil) end
print("base link refused")
LUA
) idle_game
run_headless 3
expect_status 0
expect_out_has "base link refused"
check_outside_untouched "base as a link"

# A folder in base/ named like a script or an image hides nothing in data/.
reset_fixture
default_config
mkdir -p "$fixture/base/lib.lua" "$fixture/base/Hero.bmp" "$fixture/base/Music/tune.ogg" "$fixture/data/Music"
echo 'return "from data"' >"$fixture/data/lib.lua"
printf '2 2\nff0000 00ff00\n01\n10\n' | perl "$E2E_DIR/bmp8.pl" "$fixture/data/Hero.bmp"
GAME_EXTRA=$(cat <<'LUA'
assert(include("lib.lua") == "from data")
assert(io.exists("Music") == false and io.exists("") == false and io.exists("lib.lua"))
if CLIENT then assert(pbm.load("Hero"):w() == 2) end
print("folders skipped")
LUA
) idle_game
run_headless 3
expect_status 0
expect_out_has "folders skipped"
