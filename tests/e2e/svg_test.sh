# The level diagram of --print --lineup --svg, for four chains: with Pin,
# without it, one driven past a stage's OP1dB and one ending in an ADC that
# clips, fed by a source at 50 K. Each document must be
# valid XML with nothing outside it (no script, no link, no image), render
# with rsvg-convert, and draw its lines where the lineup's figures (its JSON)
# put them: the dBm scale is read from the document's own labelled grid and
# the stage positions from its node labels, and then every point, bar and
# mark is checked against the figure it stands for, in the document and on
# the rendered picture.
# Usage: bash svg_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
REPO="$(cd "$(dirname "$0")/../.." && pwd)"
FAILURES=0
# shellcheck source=tests/e2e/require.sh
. "$REPO/tests/e2e/require.sh"
e2e_require mktemp jq xmllint rsvg-convert convert identify awk

WORK="$(mktemp -d "${TMPDIR:-/tmp}/noimd_svg.XXXXXX")" || { echo "no scratch directory"; exit 1; }
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

fail() {
    echo "  FAIL $*"
    FAILURES=$((FAILURES + 1))
}

# The colours of the lines, as the report draws them.
declare -A colour=([pout]=1F4E9E [noise]=2E8B57 [im3]=C05000 [im2]=B8860B)

xpath() { xmllint --xpath "$1" "$WORK/out.svg" 2>/dev/null; }
# Within 0.02 of each other (dB or pixels).
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 0.02 && d > -0.02) }'; }

# check NAME ARGUMENT...: runs the SVG and the JSON of the same chain and
# compares them.
check() {
    local name=$1
    shift
    echo "$name"
    env -u TERM "$NOIMD" --print -n --lineup --svg "$@" >"$WORK/out.svg" 2>"$WORK/err"
    local status=$?
    [ $status = 0 ] && [ ! -s "$WORK/err" ] || fail "status $status, stderr '$(cat "$WORK/err")'"
    env -u TERM "$NOIMD" --print -n --lineup --json "$@" | jq '.lineup' >"$WORK/lineup.json"
    xmllint --noout "$WORK/out.svg" 2>"$WORK/xml" || { fail "not valid XML: $(head -n 3 "$WORK/xml")"; return; }
    [ "$(xpath 'name(/*)')" = svg ] && [ "$(xpath 'namespace-uri(/*)')" = http://www.w3.org/2000/svg ] ||
        fail "the root is not an SVG element"
    ! grep -Eiq '<script|href|<image|<foreignObject|url\(|@import|<!ENTITY' "$WORK/out.svg" ||
        fail "a script or an outside file: $(grep -Eio '<script|href|<image|<foreignObject|url\(|@import|<!ENTITY' "$WORK/out.svg" | head -n 1)"
    rsvg-convert "$WORK/out.svg" -o "$WORK/out.png" 2>"$WORK/render" || fail "rsvg-convert: $(cat "$WORK/render")"
    [ "$(identify -format '%w %h' "$WORK/out.png")" = "860 540" ] || fail "picture size $(identify -format '%w %h' "$WORK/out.png")"

    # The dBm scale: the labelled grid lines, evenly spread, rising upward.
    local ticks y label
    ticks=$(xpath 'count(//*[@class="tick"])')
    local -a tick_y=() tick_dbm=()
    for ((i = 1; i <= ticks; i++)); do
        tick_y+=("$(xpath "string((//*[@class='tick'])[$i]/*[local-name()='line']/@y1)")")
        tick_dbm+=("$(xpath "string((//*[@class='tick'])[$i]/*[local-name()='text'])")")
    done
    [ "$ticks" -ge 2 ] || { fail "$ticks grid lines"; return; }
    local y0=${tick_y[0]} d0=${tick_dbm[0]} y1=${tick_y[$((ticks - 1))]} d1=${tick_dbm[$((ticks - 1))]}
    level_of() { awk -v y="$1" -v y0="$y0" -v d0="$d0" -v y1="$y1" -v d1="$d1" 'BEGIN { printf "%.4f", d0 + (y - y0) * (d1 - d0) / (y1 - y0) }'; }
    awk -v y0="$y0" -v y1="$y1" -v d0="$d0" -v d1="$d1" 'BEGIN { exit !(d1 > d0 && y1 < y0) }' ||
        fail "the grid does not rise: $d0 dBm at $y0, $d1 dBm at $y1"
    for ((i = 0; i < ticks; i++)); do
        near "$(level_of "${tick_y[$i]}")" "${tick_dbm[$i]}" || fail "grid line ${tick_dbm[$i]} dBm off the scale at ${tick_y[$i]}"
    done

    # The stage positions: "In", then 1, 2, ... with each stage's name.
    local stages nodes
    stages=$(jq '.stages | length' "$WORK/lineup.json")
    nodes=$(xpath 'count(//*[@class="node"])')
    [ "$nodes" = $((stages + 1)) ] || fail "$nodes node labels for $stages stages"
    local -a node_x=()
    for ((i = 1; i <= nodes; i++)); do
        node_x+=("$(xpath "string((//*[@class='node'])[$i]/*[local-name()='line']/@x1)")")
        label=$(xpath "string((//*[@class='node'])[$i]/*[local-name()='text'][1])")
        local want_label=In want_name=""
        if [ "$i" -gt 1 ]; then
            want_label=$((i - 1))
            want_name=$(jq -r ".stages[$((i - 2))].name" "$WORK/lineup.json")
        fi
        [ "$label" = "$want_label" ] || fail "node $i labelled '$label'"
        [ "$(xpath "string((//*[@class='node'])[$i]/*[local-name()='text'][2])")" = "$want_name" ] ||
            fail "node $i named '$(xpath "string((//*[@class='node'])[$i]/*[local-name()='text'][2])")', not '$want_name'"
    done
    node_of() {
        local k
        for ((k = 0; k < nodes; k++)); do
            near "$1" "${node_x[$k]}" && { echo "$k"; return; }
        done
        echo none
    }

    # Each line through the levels of its nodes: the chain input's Pin and
    # noise in B (the noise floor of NF 0), then each stage output's.
    local B input_noise pin
    for B in "$@"; do [[ $B == B=* ]] && break; done
    B=${B#B=}
    input_noise=$(env -u TERM "$NOIMD" --print -n --get Pn "B=$B" NF=0)
    # A source not at 290 K: its own noise, 10 lg(Tsrc / 290) from that.
    local tsrc=290 argument
    for argument in "$@"; do [[ $argument == Tsrc=* ]] && tsrc=${argument#Tsrc=}; done
    input_noise=$(awk -v n="$input_noise" -v t="$tsrc" 'BEGIN { printf "%.4f", n + 10 * log(t / 290) / log(10) }')
    pin=$(jq '.Pin // null' "$WORK/lineup.json")
    local line member expected pixels="" probes=()
    for line in pout noise im3 im2; do
        case $line in
            pout) expected=$(jq -r --argjson first "$pin" '[$first] + [.stages[].output.Pout] | map(. // "none") | .[]' "$WORK/lineup.json") ;;
            noise) expected=$(jq -r --argjson first "$input_noise" '[$first] + [.stages[].output.Noise] | map(. // "none") | .[]' "$WORK/lineup.json") ;;
            im3) expected=$(jq -r '[null] + [.stages[].output.IM3] | map(. // "none") | .[]' "$WORK/lineup.json") ;;
            im2) expected=$(jq -r '[null] + [.stages[].output.IM2] | map(. // "none") | .[]' "$WORK/lineup.json") ;;
        esac
        local -a want=()
        mapfile -t want <<<"$expected"
        local d points=()
        d=$(xpath "string(//*[@id='$line']/@d)")
        read -r -a points <<<"$(tr -d 'ML' <<<"$d")"
        local n=0 node
        for ((node = 0; node < nodes; node++)); do
            [ "${want[$node]}" = none ] && continue
            local x=${points[$n]%,*} y=${points[$n]#*,}
            n=$((n + 1))
            [ -n "${x:-}" ] || { fail "$line: no point for node $node (${want[$node]} dBm)"; continue; }
            near "$x" "${node_x[$node]}" || fail "$line: point $n at x $x, node $node is at ${node_x[$node]}"
            near "$(level_of "$y")" "${want[$node]}" || fail "$line: node $node at $(level_of "$y") dBm, the figure is ${want[$node]}"
            probes+=("$line")
            pixels+="%[hex:p{$(awk -v v="$x" 'BEGIN { printf "%d", v }'),$(awk -v v="$y" 'BEGIN { printf "%d", v }')}] "
        done
        [ "${#points[@]}" = "$n" ] || fail "$line: ${#points[@]} points, the figures give $n"
    done
    # On the picture: each point's dot in its line's colour.
    if [ -n "$pixels" ]; then
        local -a seen=()
        read -r -a seen <<<"$(convert "$WORK/out.png" -format "$pixels" info:)"
        for ((i = 0; i < ${#probes[@]}; i++)); do
            [ "${seen[$i]:0:6}" = "${colour[${probes[$i]}]}" ] ||
                fail "rendered ${probes[$i]} point $((i + 1)) is ${seen[$i]}, not ${colour[${probes[$i]}]}"
        done
    fi

    # A bar at each stage's OP1dB.
    local bars want_bars
    bars=$(xpath 'count(//*[@class="op1db"])')
    want_bars=$(jq '[.stages[] | select(.OP1dB != null)] | length' "$WORK/lineup.json")
    [ "$bars" = "$want_bars" ] || fail "$bars OP1dB bars, $want_bars stages with an OP1dB"
    for ((i = 1; i <= bars; i++)); do
        read -r -a points <<<"$(tr -d 'ML' <<<"$(xpath "string((//*[@class='op1db'])[$i]/@d)")")"
        local x0=${points[0]%,*} x1=${points[1]%,*} y=${points[0]#*,}
        node=$(node_of "$(awk -v a="$x0" -v b="$x1" 'BEGIN { printf "%.2f", (a + b) / 2 }')")
        [ "$node" != none ] && [ "$node" -gt 0 ] || { fail "OP1dB bar $i stands at no stage"; continue; }
        near "$(level_of "$y")" "$(jq ".stages[$((node - 1))].OP1dB" "$WORK/lineup.json")" ||
            fail "OP1dB bar of stage $node at $(level_of "$y") dBm"
    done

    # An ADC's full scale: a mark at its FS, at the last stage.
    local full_scale want_fs
    want_fs=$(jq '.stages[-1].FS // "none"' "$WORK/lineup.json")
    full_scale=$(xpath "string(//*[@class='full-scale']/@d)")
    if [ "$want_fs" = '"none"' ] || [ "$want_fs" = none ]; then
        [ -z "$full_scale" ] || fail "a full-scale mark without an ADC"
    else
        read -r -a points <<<"$(tr -d 'ML' <<<"$full_scale")"
        node=$(node_of "$(awk -v a="${points[0]%,*}" -v b="${points[1]%,*}" 'BEGIN { printf "%.2f", (a + b) / 2 }')")
        [ "$node" = "$stages" ] && near "$(level_of "${points[0]#*,}")" "$want_fs" ||
            fail "the full-scale mark at node $node, $(level_of "${points[0]#*,}") dBm; the ADC's FS is $want_fs"
    fi

    # The smallest headroom: a line from the stage's Pout to its OP1dB (at an
    # ADC from the two tones' peak, Pout + 20 lg 2, to its full scale).
    local least want_least
    want_least=$(jq -r '[.stages | to_entries[] | select(.value.output.Headroom != null)] | min_by(.value.output.Headroom) | .key // "none"' "$WORK/lineup.json")
    least=$(xpath "string(//*[@id='least-headroom']/@d)")
    if [ "$want_least" = none ]; then
        [ -z "$least" ] || fail "a smallest headroom drawn without one"
    elif [ -z "$least" ]; then
        fail "no smallest headroom drawn; stage $((want_least + 1)) has it"
    else
        read -r -a points <<<"$(tr -d 'ML' <<<"$least")"
        local top bottom
        node=$(node_of "$(awk -v a="${points[0]%,*}" 'BEGIN { printf "%.2f", a + 16 }')")
        [ "$node" = $((want_least + 1)) ] || fail "the smallest headroom at node $node, not stage $((want_least + 1))"
        top=$(level_of "${points[0]#*,}")
        bottom=$(level_of "${points[1]#*,}")
        near "$top" "$(jq ".stages[$want_least] | .output.Pout + (if .FS == null then 0 else 6.0206 end)" "$WORK/lineup.json")" &&
            near "$bottom" "$(jq ".stages[$want_least] | .OP1dB // .FS" "$WORK/lineup.json")" ||
            fail "the smallest headroom runs from $top to $bottom dBm"
    fi

    # A circle round the Pout of each stage past its OP1dB.
    local past want_past
    want_past=$(jq -r '[.stages | to_entries[] | select(.value.output.Headroom != null and .value.output.Headroom < 0) | .key + 1] | map(tostring) | join(" ")' "$WORK/lineup.json")
    past=""
    for ((i = 1; i <= $(xpath 'count(//*[@class="past-op1db"])'); i++)); do
        node=$(node_of "$(xpath "string((//*[@class='past-op1db'])[$i]/@cx)")")
        near "$(level_of "$(xpath "string((//*[@class='past-op1db'])[$i]/@cy)")")" \
            "$(jq ".stages[$((node - 1))].output.Pout" "$WORK/lineup.json")" || fail "past-OP1dB circle $i off its Pout"
        past+="${past:+ }$node"
    done
    [ "$past" = "$want_past" ] || fail "circled as past OP1dB: '$past', the figures give '$want_past'"

    # The title line: the chain's G, NF, IIP3 and sensitivity as the page rounds them.
    local title want_title
    title=$(xpath "string(//*[@id='title'])")
    want_title=$(jq -r '.G, .NF, .IIP3, .Sensitivity' "$WORK/lineup.json" | paste -sd' ' |
        awk '{ printf "Level diagram: G %.2f dB, NF %.2f dB, IIP3 %.1f dBm, sensitivity %.1f dBm", $1, $2, $3, $4 }')
    [ "$title" = "$want_title" ] || fail "title '$title', not '$want_title'"
}

stages=(--stage g=15,nf=1.5,iip3=5,op1db=18,name=LNA --stage "g=-2,name=a<&\"'>b"
    --stage g=20,nf=3,oip3=35,op1db=20,name=IF)
check "with Pin: signal, noise and IM3 lines, the OP1dB bars and the smallest headroom" B=10 Pin=-30 SNR=10 "${stages[@]}"
check "without Pin: the noise and the OP1dB bars alone" B=10 "${stages[@]}"
[ -z "$(xpath "string(//*[@id='pout']/@d)")$(xpath "string(//*[@id='im3']/@d)")" ] || fail "a signal or IM3 line without Pin"
check "driven past the last stage's OP1dB" B=2.4 Pin=-10 "${stages[@]}" --stage g=10,nf=8,iip3=10,op1db=12,name=mixer
check "an ADC that clips at the end, fed by a source at 50 K" B=10 Pin=-20 Tsrc=50 "${stages[@]}" \
    --stage adc=4,snr=70,rate=250,name=ADC
check "an IM2 line from the stages with an IP2" B=10 Pin=-40 --stage g=15,nf=1,iip3=5,iip2=40,op1db=18,name=LNA \
    --stage g=-2,name=filter --stage g=-7,nf=7,iip3=10,iip2=55,op1db=3,name=mixer --stage g=20,nf=3,oip3=35,oip2=62,name=IF
[ "$(xpath 'count(//*[@id="legend"]/*[local-name()="text"][.="IM2 product"])')" = 1 ] || fail "no IM2 in the legend"

echo "the README's picture is the program's own for the command it gives"
readme_command=$(awk '$0 == "<!-- svg -->" { on = 1; next } $0 == "<!-- /svg -->" { on = 0 } on' "$REPO/README.md" |
    sed 's/^    //' | awk '{ line = line $0 } /\\$/ { sub(/\\$/, "", line); next } { print line; line = "" }')
[[ $readme_command == "noimd --print "*" > level_diagram.svg" ]] || fail "no command for the picture in README.md: '$readme_command'"
# The arguments as the shell would split them, without the redirection.
readme_arguments=${readme_command#noimd }
eval "set -- ${readme_arguments% > level_diagram.svg}"
env -u TERM "$NOIMD" "$@" | cmp -s - "$REPO/doc/level_diagram.svg" ||
    fail "doc/level_diagram.svg is not what '$readme_command' prints"

echo "$FAILURES failed"
[ "$FAILURES" = 0 ]
