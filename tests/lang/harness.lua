-- Shared by the language tests: `cases` runs a table of rows and reports
-- every failing row; the script exits non-zero when any row failed.
local failed, passed = 0, 0

local function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  return tostring(v)
end

function check(name, got, want)
  if got == want or (got ~= got and want ~= want) then
    passed = passed + 1
  else
    failed = failed + 1
    io.stderr:write(string.format("FAIL %s: got %s, want %s\n", name, show(got), show(want)))
  end
end

function finish()
  print(string.format("%d passed, %d failed", passed, failed))
  if failed > 0 then os.exit(1) end
end
