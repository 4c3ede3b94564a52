# The editor grammar in tools/editor/vscode gives the dialect's forms their
# scopes: continue, break with its count, the bitwise operators, !=, the
# pseudo-variables, interpolation in double-quoted strings only, the \x and
# \u escapes, long comments and strings. The package names files that exist.
# shellcheck source=tests/e2e/lib.sh
. "$E2E_DIR/lib.sh"
editor=$(cd "$E2E_DIR/../../tools/editor/vscode" && pwd)
grammar=$editor/syntaxes/brindlemark-lua.tmLanguage.json
perl -MJSON::PP -e '
  my $pkg = decode_json(do { local $/; open my $f, "<", shift or die; <$f> });
  for my $g (@{ $pkg->{contributes}{grammars} }) { -f "'"$editor"'/$g->{path}" or die "no $g->{path}\n" }
  for my $l (@{ $pkg->{contributes}{languages} }) { -f "'"$editor"'/$l->{configuration}" or die "no $l->{configuration}\n" }
' "$editor/package.json" || fail "package.json names a missing file"

perl "$E2E_DIR/../editor/tokenize.pl" "$grammar" "$E2E_DIR/../editor/sample.lua" >"$fixture/tokens" ||
  fail "the grammar does not tokenize"

# expect TEXT SCOPE: the next run of exactly TEXT (after the one the last
# expectation found) carries SCOPE; "-SCOPE" means it must not.
line_no=0
expect() {
  local n=0 text scopes
  while IFS=$'\t' read -r text scopes; do
    n=$((n + 1))
    [ "$n" -gt "$line_no" ] && [ "$text" = "$1" ] || continue
    line_no=$n
    case "$2" in
      -*) [[ " $scopes " != *" ${2#-}"* ]] || fail "[$1] has ${2#-}: $scopes" ;;
      *) [[ " $scopes " == *" $2"* ]] || fail "[$1] lacks $2: $scopes" ;;
    esac
    return 0
  done <"$fixture/tokens"
  fail "no run [$1] after run $line_no"
}
expect "-- The dialect's forms, one or more per line, for the grammar test." comment.line.double-dash
expect continue keyword.control
expect break keyword.control
expect 2 constant.numeric.break-count
expect '&' keyword.operator.bitwise
expect 0xFF constant.numeric.hex
expect '|' keyword.operator.bitwise
expect '^^' keyword.operator.bitwise
expect '<<' keyword.operator.bitwise
expect '>>' keyword.operator.bitwise
expect '~=' keyword.operator.comparison
expect '~' keyword.operator.bitwise
expect '!' keyword.operator.bitwise
expect '!=' keyword.operator.comparison
expect '$2' variable.language.pseudo
expect '$1' variable.language.pseudo
expect '$' variable.language.pseudo
expect 'Score: ' string.quoted.double
expect '\$' punctuation.section.interpolation.begin
expect 'score ' meta.interpolation
expect '+' keyword.operator.arithmetic
expect '\' punctuation.section.interpolation.end
expect '\x41\u20AC' constant.character.escape
expect '\$' -meta.interpolation
expect '\x4' invalid.illegal.escape
expect '--[==[' comment.block
expect 'comment ' comment.block
expect local storage.modifier.local
expect 'raw \$x\' -meta.interpolation
expect function storage.type.function
expect 'GAME:Think' entity.name.function
expect net support.function.library
expect send entity.name.function.call
expect '\$' punctuation.section.interpolation.begin
expect 'input' support.function.library
