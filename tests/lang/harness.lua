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

-- cases(name, rows, fn): fn(row) gives the value checked against the row's
-- last item; row[1] labels it. An error raised by fn counts as its result.
function cases(name, rows, fn)
  for i, row in ipairs(rows) do
    local ok, got = pcall(fn, row)
    if not ok then got = "error: " .. tostring(got) end
    check(name .. " [" .. tostring(row[1] or i) .. "]", got, row[#row])
  end
end

-- The value of an expression written in the dialect, or the error text.
function eval(src)
  local f, err = loadstring("return " .. src, "=src")
  if not f then return "compile: " .. err end
  local ok, v = pcall(f)
  if not ok then return "error: " .. tostring(v) end
  return v
end

-- Runs a chunk and gives its first result, or "compile: msg" / "error: msg".
function run(src, ...)
  local f, err = loadstring(src, "=src")
  if not f then return "compile: " .. err end
  local ok, v = pcall(f, ...)
  if not ok then return "error: " .. tostring(v) end
  return v
end

-- The message of a chunk that must not compile ("compiles" if it does).
function compile_error(src)
  local f, err = loadstring(src, "=src")
  if f then return "compiles" end
  return err
end

-- Joins a list of values with commas, for loops that record what they saw.
function list(t)
  local out = {}
  for i = 1, #t do out[i] = tostring(t[i]) end
  return table.concat(out, ",")
end

function finish()
  print(string.format("%d passed, %d failed", passed, failed))
  if failed > 0 then os.exit(1) end
end
