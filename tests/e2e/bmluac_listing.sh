# bmluac lists the bitwise instructions by name, with their constants, and
# writes chunks that bmlua runs.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
: "${BMLUAC:?set by CTest}" "${BMLUA:?set by CTest}"

write ops.lua <<'LUA'
local a, b = ...
a = tonumber(a) or 12 b = tonumber(b) or 10
print(a & b, a | 3, a ^^ b, a << 2, b >> 1, ~a)
LUA
listing=$(cd "$fixture" && "$BMLUAC" -l -o ops.luac ops.lua)
for name in BITAND BITOR BITXOR BITSHL BITSHR BITNOT; do
  grep -q "[[:space:]]${name}[[:space:]]" <<<"$listing" || fail "no $name in the listing: $listing"
done
grep -Eq "BITOR[[:space:]]+[0-9]+ [0-9]+ -[0-9]+[[:space:]]+; - 3" <<<"$listing" || fail "BITOR's constant not shown: $listing"
got=$(cd "$fixture" && "$BMLUA" ops.luac)
[ "$got" = "$(printf '8\t15\t6\t48\t5\t4294967283')" ] || fail "precompiled run printed: $got"
echo ok
