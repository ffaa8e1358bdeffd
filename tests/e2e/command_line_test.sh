# The command line of the real binary, with no terminal anywhere: TERM unset,
# standard input closed, output to pipes. Each row is an argument list with
# the status, the first line of standard output and the first line of
# standard error it must give. Then --save, --file refusals and the help
# text against the options the program takes.
# Usage: bash command_line_test.sh /path/to/noimd
set -u
NOIMD="$(realpath "$1")"
REPO="$(cd "$(dirname "$0")/../.." && pwd)"
FAILURES=0
# shellcheck source=tests/e2e/require.sh
. "$REPO/tests/e2e/require.sh"
e2e_require mktemp jq

WORK="$(mktemp -d "${TMPDIR:-/tmp}/noimd_cli.XXXXXX")" || { echo "no scratch directory"; exit 1; }
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

fail() {
    echo "  FAIL $*"
    FAILURES=$((FAILURES + 1))
}

# Runs noimd with the arguments in $WORK/run (no noimd.dat unless a case
# puts one there), no terminal, input closed. Sets STATUS, OUT, ERR.
run() {
    env -u TERM LC_ALL=C.UTF-8 "$NOIMD" "$@" <&- >"$WORK/out" 2>"$WORK/err"
    STATUS=$?
    OUT="$(cat "$WORK/out")"
    ERR="$(cat "$WORK/err")"
}

# row STATUS STDOUT-FIRST-LINE STDERR-FIRST-LINE ARG...
row() {
    local status="$1" out="$2" err="$3"
    shift 3
    run "$@"
    local got_out got_err shown
    got_out="$(head -n 1 <<<"$OUT")"
    got_err="$(head -n 1 <<<"$ERR")"
    # The arguments as the shell would quote them, shortened: some carry
    # control characters or are very long.
    shown="$(printf '%q ' "$@" | cut -c 1-100)"
    if [ "$STATUS" != "$status" ] || [ "$got_out" != "$out" ] || [ "$got_err" != "$err" ]; then
        fail "noimd $shown: status $STATUS, stdout '$(printf %q "$got_out")', stderr '$(printf %q "$got_err")'" \
            "(wanted $status, '$out', '$err')"
    else
        echo "  ok   noimd $shown"
    fi
    # Every usage error ends with the hint.
    if [ "$status" = 2 ] && [ "$(tail -n 1 <<<"$ERR")" != "Try 'noimd --help' for more information." ]; then
        fail "noimd $shown: no hint to --help"
    fi
}

version="$(sed -n 's/^project(noimd VERSION \([0-9][0-9.]*\).*/\1/p' "$REPO/CMakeLists.txt")"
usage="Usage: noimd [-f FILE] [--print [--json | --lineup] [--save] [NAME=VALUE ...]]"
title="░░░░░░░░░░░░░░░░░░░░░░░░ RX Noise & IMD Calculations ░░░░░░░░░░░░░░░░░░░░░░░░░░░"
inputs="the inputs are G, Pi, IM, Pix, B, NF, T, ENR, Pon, Poff, NF2, G1 and the lineup's Pin, SNR, Tphys, Tsrc, IMsum"
lineup_title="░░░░░░░░░░░░░░░░░░░░░ RX Lineup: Cascaded Gain, NF and IP3 ░░░░░░░░░░░░░░░░░░░░░"
mkdir "$WORK/adir"
# Lineups beside values files that do not exist (all values 0).
printf '# noimd lineup\n15,1.2,5,LNA\n-2,2,,filter\n10,8,15,mixer\n' >adir/chain.lineup
printf '15,1.2,5,LNA\nnot a stage\n' >adir/bad.lineup
printf '3e38,3,0,\n3e38,3,0,\n' >adir/huge.lineup
mkdir adir/dir.lineup
# Values with which no calculation fails.
OK="B=1 Poff=1 Pon=2"
# The JSON's units of the inputs and results.
units='"units": {"G": "dB", "Pi": "dBm", "IM": "dBc", "Pix": "dBm", "B": "kHz", "NF": "dB", "T": "K", "ENR": "dB", "Pon": "linear", "Poff": "linear", "NF2": "dB", "G1": "dB", "IP3i": "dBm", "IP3o": "dBm", "IMx": "dBc", "IMxLevel": "dBm", "Pn": "dBm", "Urms": "uV", "DR": "dB", "NFtot": "dB", "Ttot": "K", "NF1": "dB", "T1": "K"}'
figures="the figures are G, Pi, IM, Pix, B, NF, T, ENR, Pon, Poff, NF2, G1, IP3i, IP3o, IMx, IMxLevel, Pn, Urms, DR, NFtot, Ttot, NF1, T1, lineup.G, lineup.NF, lineup.T, lineup.IIP3, lineup.OIP3, lineup.IIP2, lineup.OIP2, lineup.Pn, lineup.DR, lineup.DR2, lineup.IP1dB, lineup.OP1dB, lineup.Sensitivity, lineup.B, lineup.Tsys, lineup.N0, lineup.Pin, lineup.SNR, lineup.Tphys, lineup.Tsrc, lineup.K.G, lineup.K.NF, lineup.K.IIP3, lineup.K.OIP3, lineup.K.OP1dB, lineup.K.IP1dB, lineup.K.Grun, lineup.K.NFrun, lineup.K.IIP3run, lineup.K.IP1dBrun, lineup.K.Pout, lineup.K.Noise, lineup.K.IM3, lineup.K.Headroom, lineup.K.NFshare, lineup.K.IP3share, lineup.K.P1dBshare, lineup.K.IIP2, lineup.K.OIP2, lineup.K.IIP2run, lineup.K.IM2, lineup.K.IP2share, lineup.K.FS, lineup.K.NSD, lineup.K.ADCSNR, lineup.K.rate, lineup.K.SNRout, lineup.K.dBFS"

echo "argument lists"
row 0 "$usage" "" --help
row 0 "$usage" "" -h
row 0 "$usage" "" --print --help G=1
row 0 "noimd $version" "" --version
row 0 "noimd $version" "" -V
row 3 "$title" "noise floor: B must be above 0 kHz" --print
row 0 "$title" "" --print $OK
row 0 "$title" "" --print --file=new.dat $OK
row 0 "$title" "" --pr G=3 $OK
row 0 "$title" "" --print --save --file saved.dat $OK
row 0 "$title" "" G=1 pi=-20 $OK --print IM=12 G=
row 0 "$title" "" --print -- Pi=-20 $OK
row 3 '{"inputs": {"G": 0, "Pi": 0, "IM": -12, "Pix": 0, "B": 0, "NF": 0, "T": 0, "ENR": 0, "Pon": 0, "Poff": 0, "NF2": 0, "G1": 0}, "results": {"IP3i": 6, "IP3o": 6, "IMx": -12, "IMxLevel": -12}, '"$units"', "failed": {"noise": "B must be above 0 kHz", "yratio": "Poff and Pon must be above 0 (linear readings, not dBm)"}}' \
    "noise floor: B must be above 0 kHz" --print --json IM=12 B=0 Poff=0
row 3 "$title" "noise floor: B must be above 0 kHz" --print Pi=-20 IM=-60 Poff=1 Pon=2
row 3 "$title" "noise floor: T must be above -290 K" --print T=-290 B=1 Poff=1 Pon=2
row 0 "$title" "" --print B=1e3 NF=3 Pix=\&HFF Poff=1 Pon=2 ENR=1d1
row 2 "" "noimd: unknown option '--bogus'" --bogus
row 2 "" "noimd: unknown option '-x'" -x
row 2 "" "noimd: unknown option '-x'" --print -Vx
row 2 "" "noimd: option '--help' takes no value" --help=yes
row 2 "" "noimd: option '-f' needs a file name" -f
row 2 "" "noimd: option '--file' needs a file name" --print --file
row 2 "" "noimd: option '--file' needs a file name, not an empty one" --file ""
row 2 "" "noimd: option '--file' needs a file name, not an empty one" --print --file=
row 2 "" "noimd: option '-f' needs a file name, not an empty one" -f ""
row 2 "" "noimd: IP3i is a result and cannot be set; $inputs" --print IP3i=3
row 2 "" "noimd: 'Gain' is not an input; $inputs" --print Gain=3
row 2 "" "noimd: 'G=abc': not a number" --print G=abc
row 2 "" "noimd: 'G=1,5': not a number" --print G=1,5
row 2 "" "noimd: 'B=1e39': the number overflows" --print B=1e39
row 2 "" "noimd: 'Pi=&H10000%': the number does not fit its type mark" --print Pi=\&H10000%
row 2 "" "noimd: 'foo' is neither an option nor NAME=VALUE" --print foo
row 2 "" "noimd: '=3' is neither an option nor NAME=VALUE" --print =3
row 2 "" "noimd: '-f' is neither an option nor NAME=VALUE" --print -- -f
row 2 "" "noimd: 'G=1' needs --print" G=1
row 2 "" "noimd: --json needs --print" --json
row 2 "" "noimd: --save needs --print" --save -f x.dat
row 2 "" "noimd: adir: not a regular file" -f adir
row 2 "" "noimd: adir: not a regular file" --print -f adir
row 2 "" "noimd: /dev/null: not a regular file" --file /dev/null
row 0 "$lineup_title" "" --print --lineup -f adir/chain.dat $OK
row 0 "$lineup_title" "" --print --lineup $OK
row 0 "$lineup_title" "" --print --lineup --save -f adir/saved.dat B=3 $OK
# The lineup page answers for the lineup alone: panel 3's readings of 0 do
# not count, the lineup's own bandwidth B of 0 does.
row 3 "$lineup_title" "lineup: Pn and DR need a bandwidth B above 0 in panel 2" --print --lineup -f adir/chain.dat
row 0 "$lineup_title" "" --print --lineup -f adir/chain.dat B=10
row 0 "$lineup_title" "" --print --lineup -n
row 0 "$lineup_title" "" --print --lineup -n B=10 T=-300
row 0 "$lineup_title" "noimd: bad.lineup: skipped line 2 (not a stage)" --print --lineup -f adir/bad.dat $OK
row 0 "$lineup_title" "noimd: dir.lineup was not read: Not a regular file" --print --lineup -f adir/dir.dat $OK
row 3 "$lineup_title" "lineup: G at stage 2 cannot be computed: a result is out of range" \
    --print --lineup -f adir/huge.dat $OK
row 0 '{"inputs": {"G": 0, "Pi": 0, "IM": 0, "Pix": 0, "B": 1, "NF": 0, "T": 0, "ENR": 0, "Pon": 2, "Poff": 1, "NF2": 0, "G1": 0}, "results": {"IP3i": 0, "IP3o": 0, "IMx": -0, "IMxLevel": 0, "Pn": -144, "Urms": 0.0141086355, "NFtot": 0, "Ttot": 0, "NF1": 0, "T1": 0}, '"$units"', "failed": {}}' \
    "noimd: dir.lineup was not read: Not a regular file" --print --json -f adir/dir.dat $OK
row 2 "" "noimd: --lineup needs --print" --lineup
row 0 "-130.99988" "" --print --get Pn NF=3 B=10
row 0 "-130.99988" "" --print --get pn NF=3 B=10 --save -f adir/got.dat
row 3 "" "NF measurement: Poff and Pon must be above 0 (linear readings, not dBm)" --print --get NFtot,Pn NF=3 B=10
row 0 "23" "" --print --get lineup.G,lineup.IIP3 -f adir/chain.dat
row 3 "" "lineup: no lineup file noimd.lineup" --print --get lineup.G,B
row 3 "" "lineup: --no-file reads no lineup file" --print -n --get lineup.G
row 0 "0" "" --print -n --get IP3i
row 2 "" "noimd: --get needs --print" --get Pn
row 2 "" "noimd: 'Gain' is not a figure; $figures" --print --get Pn,Gain
row 2 "" "noimd: option '--get' needs a name; $figures" --print --get
row 2 "" "noimd: --get and --json do not go together" --print --json --get Pn
row 2 "" "noimd: --get and --lineup do not go together (name lineup figures as lineup.NAME)" --print --lineup --get Pn
row 2 "" "noimd: --no-file needs --print (the calculator itself keeps a file)" -n
row 2 "" "noimd: --view and --json do not go together" --print --lineup --view levels --json
row 2 "" "noimd: --view needs --print --lineup" --view diagram
row 2 "" "noimd: --no-file and --file do not go together" --print -n -f adir/chain.dat
row 2 "" "noimd: --no-file and --save do not go together (no file to save to)" --print --no-file --save
row 2 "" "noimd: --lineup needs --print" --lineup -f adir/chain.dat
lineup_units='"units": {"G": "dB", "NF": "dB", "IIP3": "dBm", "OIP3": "dBm", "OP1dB": "dBm", "IP1dB": "dBm", "Grun": "dB", "NFrun": "dB", "IIP3run": "dBm", "IP1dBrun": "dBm", "Pout": "dBm", "Noise": "dBm", "IM3": "dBm", "Headroom": "dB", "NFshare": "%", "IP3share": "%", "P1dBshare": "%", "IIP2": "dBm", "OIP2": "dBm", "IIP2run": "dBm", "IM2": "dBm", "IP2share": "%", "FS": "dBm", "NSD": "dBFS/Hz", "ADCSNR": "dBFS", "rate": "MS/s", "SNRout": "dB", "dBFS": "dBFS", "T": "K", "Pn": "dBm", "DR": "dB", "DR2": "dB", "Sensitivity": "dBm", "B": "kHz", "Tsys": "K", "N0": "dBm/Hz", "Pin": "dBm", "SNR": "dB", "Tphys": "K", "Tsrc": "K"}'
# The lineup's JSON alone: an empty lineup, the settings in use.
row 0 '{"lineup": {"stages": [], "G": null, "NF": null, "T": null, "IIP3": null, "OIP3": null, "IIP2": null, "OIP2": null, "Pn": null, "DR": null, "DR2": null, "IP1dB": null, "OP1dB": null, "Sensitivity": null, "B": 0, "Tsys": null, "N0": null, "Pin": null, "SNR": 0, "Tphys": 290, "Tsrc": 290, "IMsum": "coherent", '"$lineup_units"'}, "failed": {}}' "" --print --json --lineup
row 0 "Stage,Name,G_dB,NF_dB,passive,IIP3_dBm,OIP3_dBm,IP3entered,OP1dB_dBm,IP1dB_dBm,Grun_dB,NFrun_dB,IIP3run_dBm,IP1dBrun_dBm,Pout_dBm,Noise_dBm,IM3_dBm,Headroom_dB,NFshare_%,IP3share_%,P1dBshare_%,IIP2_dBm,OIP2_dBm,IP2entered,IIP2run_dBm,IM2_dBm,Extrapolated,IP2share_%,FS_dBm,NSD_dBFS/Hz,ADCSNR_dBFS,rate_MS/s,SNRout_dB,dBFS_dBFS,T_K,Pn_dBm,DR_dB,DR2_dB,Sensitivity_dBm,B_kHz,Tsys_K,N0_dBm/Hz,Pin_dBm,SNR_dB,Tphys_K,Tsrc_K,IMsum"$'\r' \
    "" --print --lineup --csv -f adir/chain.dat B=10
row 0 "$lineup_title" "" --print --lineup -n --stage g=-2 --stage G=15,NF=1.5,OIP3=20,name=LNA,2 B=10 Pin=-30
row 2 "" "noimd: --stage 2 'g=-7,nf=7,iip3=10,oip3=3': iip3 and oip3 do not go together (give the one the datasheet gives)" \
    --print --stage g=1,nf=1 --stage g=-7,nf=7,iip3=10,oip3=3
row 2 "" "noimd: --stage 1 'g=15': nf is missing: a stage with g above 0 is an amplifier and needs its NF" --print --stage g=15
row 2 "" "noimd: --stage 1 'g=1,nf=1,name=\\e]0;x\\a': name '\\e]0;x\\a' holds a character a name may not hold (printable ASCII only)" \
    --print --stage "$(printf 'g=1,nf=1,name=\033]0;x\007')"
row 2 "" "noimd: --stage 13 'g=1,nf=1': a lineup holds at most 12 stages" --print $(for _ in $(seq 13); do printf -- '--stage g=1,nf=1 '; done)
row 2 "" "noimd: --stage needs --print" --stage g=1,nf=1
row 2 "" "noimd: --csv needs --lineup (the CSV is the lineup's stage table)" --print --csv
row 2 "" "noimd: 'Tphys=0': Tphys must be above 0 K" --print --lineup Tphys=0
row 2 "" "noimd: x.lineup: the lineup file beside it would be x.lineup itself; give the values file another extension" \
    -f x.lineup
row 2 "" "noimd: adir/chain.lineup: the lineup file beside it would be chain.lineup itself; give the values file another extension" \
    --print --lineup --file=adir/chain.lineup
row 2 "" "noimd: new/: names no file, so the lineup has no file beside it" --print --file new/
[ "$(ls adir | paste -sd' ')" = "bad.lineup chain.lineup dir.lineup got.dat huge.lineup saved.dat" ] ||
    fail "the lineup rows wrote: $(ls adir | paste -sd' ')"
[ "$(ls -A "$WORK" | grep -v '^\(adir\|out\|err\)$')" = saved.dat ] || fail "the rows wrote files: $(ls -A "$WORK")"
rm saved.dat

echo "outside text in messages: control characters escaped, long texts cut"
mkdir esc "esc/$(printf 'a\eb')"
printf 'not a stage\n' >"esc/$(printf 'x\e')].lineup"
row 2 "" "noimd: '\\e]0;pwned\\a' is not an input; $inputs" --print "$(printf '\e]0;pwned\a')=1"
row 2 "" "noimd: 'G=\\x9B31m': not a number" --print "$(printf 'G=\x9b31m')"
row 2 "" "noimd: 'caf\\xE9\\\\' is neither an option nor NAME=VALUE" --print "$(printf 'caf\xe9\\')"
row 2 "" "noimd: unknown option '--\\e[2J'" "$(printf -- '--\e[2J')"
row 2 "" "noimd: esc/a\\eb: not a regular file" -f "esc/$(printf 'a\eb')"
row 0 "$lineup_title" "noimd: x\\e].lineup: skipped line 1 (not a stage)" --print --lineup -f "esc/$(printf 'x\e')].dat" $OK
row 2 "" "noimd: 'G=$(printf '7%.0s' {1..58})...': the number overflows" --print "G=$(head -c 130000 /dev/zero | tr '\0' 7)"
run --print --save -f "esc/$(printf '\a')/v.dat" $OK
[ "$STATUS" = 1 ] && [ "$ERR" = "noimd: cannot save esc/\a/v.dat: No such file or directory" ] ||
    fail "a save into a missing directory: status $STATUS, '$ERR'"
[ "$(head -n 1 <<<"$OUT")" = "$title" ] || fail "no report after the failed save: '$(head -n 1 <<<"$OUT")'"
[ -z "$(LC_ALL=C grep -l "$(printf '[\x01-\x08\x0b-\x1f\x7f]')" err)" ] || fail "a control character on standard error"

echo "--print --save: the save comes before the report"
# A pipe whose reader has gone: the values are saved first, and SIGPIPE ends
# the run as it ends any filter (status 141), or, where SIGPIPE was
# inherited as ignored, EPIPE ends it quietly with status 1.
mkfifo fifo
for ignored in no yes; do
    printf '20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n' >piped.dat
    (
        [ "$ignored" = yes ] && trap '' PIPE
        exec 4<>fifo 5>fifo 4<&-
        env -u TERM "$NOIMD" --print --save -f piped.dat Pi=-7 $OK >&5 2>err
        echo $? >status
    )
    want=141
    [ "$ignored" = yes ] && want=1
    [ "$(cat status)" = "$want" ] || fail "closed pipe (SIGPIPE ignored: $ignored): status $(cat status), wanted $want"
    [ ! -s err ] || fail "closed pipe (SIGPIPE ignored: $ignored): '$(cat err)'"
    [ "$(cut -d, -f2 piped.dat)" = -7 ] || fail "closed pipe (SIGPIPE ignored: $ignored): not saved: $(cat piped.dat)"
done
rm fifo
# A file-size limit: an ordinary failed save, the old file kept (standard
# error goes to a pipe, which the limit does not bound).
printf '20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n' >limited.dat
cp limited.dat before.dat
ERR="$(ulimit -f 0 && env -u TERM "$NOIMD" --print --save -f limited.dat Pi=-7 $OK 2>&1 >/dev/null)"
STATUS=$?
[ "$STATUS" = 1 ] && [ "$ERR" = "noimd: cannot save limited.dat: File too large" ] ||
    fail "ulimit -f 0: status $STATUS, '$ERR'"
cmp -s limited.dat before.dat || fail "ulimit -f 0: the old file changed"
[ "$(ls -A | grep -c '^limited\.dat')" = 1 ] || fail "ulimit -f 0: a temporary file left: $(ls -A)"
rm -r esc piped.dat limited.dat before.dat status

echo "--print reads the named file and writes only with --save"
printf '20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n' >kept.dat
cp kept.dat before.dat
run --print -f kept.dat Pi=-7
[ "$STATUS" = 0 ] || fail "status $STATUS: $ERR"
[[ $(sed -n 6p <<<"$OUT") == "    1. Pi  =   -7.0 dBm       1. B   =   2.400 kHz     1. Poff=   1.00" ]] ||
    fail "row 6: $(sed -n 6p <<<"$OUT")"
[ "$(wc -l <<<"$OUT")" = 30 ] || fail "not 30 rows"
cmp -s kept.dat before.dat || fail "--print without --save changed the file"
run --print --save -f kept.dat Pi=-7
[ "$STATUS" = 0 ] || fail "--save: status $STATUS: $ERR"
[ "$(cat kept.dat)" = "$(printf '20,-7,-60,-40,23,43,-126,2.4,10,2610,-130.1978,6.911825E-02,15,10,1,10,20\r')" ] ||
    fail "--save wrote: $(od -c kept.dat | head -n 3)"
[ ! -e noimd.dat ] || fail "--save -f touched noimd.dat"
run --print --save Pi=-7 $OK
[ "$STATUS" = 0 ] && [ -f noimd.dat ] || fail "--save without -f: status $STATUS, no noimd.dat"

echo "--get in a shell loop, one plain number a line; -n reads no noimd.dat"
printf '20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n' >noimd.dat
got=""
for b in 1 10 100; do got="$got $(env -u TERM "$NOIMD" --print --get Pn,NF -n B=$b NF=0)"; done
[ "$got" = " -144
0 -133.99988
0 -123.99975
0" ] || fail "the loop: '$got'"
[ "$(env -u TERM "$NOIMD" --print --get NF,Pn B=1)" = "$(printf '10\n-134')" ] || fail "--get from noimd.dat"
[ "$(env -u TERM "$NOIMD" --print --get NF,Pn B=1 -n)" = "$(printf '0\n-144')" ] || fail "--get -n read noimd.dat"
rm noimd.dat

echo "DR from stand-in zeros is empty; from values given, read or assigned it is there"
# Each row: the values file (- for none), the arguments after --print --get Pn,DR, and the status,
# standard output and standard error wanted.
while IFS='|' read -r file args want_status want_out want_err; do
    rm -f noimd.dat
    [ "$file" = - ] || printf '%s\r\n' "$file" >noimd.dat
    # shellcheck disable=SC2086
    run --print --get Pn,DR $args
    [ "$STATUS" = "$want_status" ] && [ "$OUT" = "$(printf -- "$want_out")" ] && [ "$ERR" = "$want_err" ] ||
        fail "DR with file '$file' and '$args': status $STATUS, '$OUT', '$ERR'"
done <<'ROWS'
-|B=10 NF=6|3|-127.99987\n|DR: Pi and IM are not known (no values file)
-|B=10 NF=6 -n|3|-127.99987\n|DR: Pi and IM are not known (--no-file starts from zeros)
-|B=10|3|-133.99988\n|DR: Pi, IM and NF are not known (no values file)
-|B=10 NF=6 Pi=-10 IM=-60|0|-127.99987\n98.66658|
-|B=10 T=864.5 Pi=-10 IM=-60 -n|0|-127.99984\n98.66656|
0,-10,-60|B=10 NF=6|0|-127.99987\n98.66658|
0,-10|B=10 NF=6|3|-127.99987\n|DR: IM is not known (not in the values file)
0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0|B=10|0|-133.99988\n89.33325|
ROWS
rm -f noimd.dat

echo "--save refuses after a load with a notice, and reports a failed save"
printf '1,2,3,1E+40,5\r\n' >overflow.dat
cp overflow.dat before.dat
run --print --save -f overflow.dat
[ "$STATUS" = 1 ] && [ -n "$ERR" ] && [ -z "$OUT" ] || fail "overflow: status $STATUS, '$ERR'"
cmp -s overflow.dat before.dat || fail "the refused save wrote"
run --print -f overflow.dat $OK
[ "$STATUS" = 0 ] && [ -n "$ERR" ] || fail "the notice without --save: status $STATUS, '$ERR'"
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked
    run --print --save -f locked/new.dat
    [ "$STATUS" = 1 ] && [[ $ERR == "noimd: cannot save locked/new.dat: "* ]] || fail "locked: status $STATUS, '$ERR'"
    [ ! -e locked/new.dat ] || fail "a file appeared in the locked directory"
fi

echo "--save never replaces a lineup file that was not read, whatever would change it"
mkdir unread
# kind: how the lineup file is made; then the reason the notice gives.
while IFS='|' read -r kind reason; do
    rm -rf unread/v.lineup unread/v.dat
    case "$kind" in
        newer) printf '# noimd lineup 99\n10,2,,,,,LNA,x\n20,3,,,,,MIX,x\n' >unread/v.lineup ;;
        large) head -c 70030 /dev/zero | tr '\0' '#' >unread/v.lineup ;;
        directory) mkdir unread/v.lineup ;;
    esac
    [ -f unread/v.lineup ] && cp unread/v.lineup before.lineup
    for change in "--get lineup.G Pin=-30 B=1" "SNR=10" "--stage g=10,nf=2 Pi=-7"; do
        # shellcheck disable=SC2086
        run --print --save -f unread/v.dat $change
        [ "$STATUS" = 1 ] && [ -z "$OUT" ] &&
            [ "$ERR" = "$(printf '%s\n' "noimd: v.lineup was not read: $reason" \
                "noimd: nothing saved, so as not to replace unread/v.lineup, which could not be read; remove or move it to start anew")" ] ||
            fail "$kind lineup, --save $change: status $STATUS, '$OUT', '$ERR'"
        [ ! -e unread/v.dat ] || fail "$kind lineup, --save $change: the values were saved"
        if [ -f unread/v.lineup ]; then
            cmp -s unread/v.lineup before.lineup || fail "$kind lineup, --save $change: the lineup file was replaced"
        else
            [ -d unread/v.lineup ] || fail "$kind lineup, --save $change: the directory went"
        fi
    done
    # What does not change the lineup saves the values as ever.
    run --print --save -f unread/v.dat $OK Pi=-7
    [ "$STATUS" = 0 ] && [ -f unread/v.dat ] || fail "$kind lineup, --save Pi=-7: status $STATUS, '$ERR'"
done <<'TABLE'
newer|a newer lineup form than this program's
large|larger than 64 KiB
directory|Not a regular file
TABLE
rm -rf unread before.lineup

echo "output in a locale without the shade: the plain stand-ins"
OUT="$(env -u TERM LC_ALL=C "$NOIMD" --print 2>/dev/null | head -n 1)"
[ "$OUT" = "######################## RX Noise & IMD Calculations ###########################" ] ||
    fail "C locale: '$OUT'"

echo "TERM=dumb and output to a pipe; no locale named: UTF-8, as on the screen"
OUT="$(TERM=dumb LC_ALL=C.UTF-8 "$NOIMD" --print $OK </dev/null | cat | head -n 1)"
[ "$OUT" = "$title" ] || fail "TERM=dumb: '$OUT'"
OUT="$(env -u TERM -u LC_ALL -u LC_CTYPE -u LANG "$NOIMD" --print $OK | head -n 1)"
[ "$OUT" = "$title" ] || fail "no locale named: '$OUT'"

echo "an output that takes nothing: status 1 and why"
for args in "--help" "--version" "--print $OK" "--print --json $OK" "--print --lineup $OK"; do
    # shellcheck disable=SC2086
    ERR="$(env -u TERM "$NOIMD" $args 2>&1 >/dev/full)"
    STATUS=$?
    [ "$STATUS" = 1 ] && [ "$ERR" = "noimd: standard output: No space left on device" ] ||
        fail "$args >/dev/full: status $STATUS, '$ERR'"
done

echo "--help: the usage line first, the manual page last"
run --help
[ "$(head -n 1 <<<"$OUT")" = "$usage" ] || fail "usage line"
[ "$(tail -n 1 <<<"$OUT")" = "Full documentation: man noimd" ] || fail "help does not end with the manual page"

echo "the bash completion offers the options, the names and files after -f"
complete_words() {
    bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _noimd; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$REPO/packaging/noimd.bash-completion" "$@" | LC_ALL=C sort | paste -sd' '
}
[ "$(complete_words noimd --p)" = "--print" ] || fail "completion of --p: $(complete_words noimd --p)"
[ "$(complete_words noimd --print --g)" = "--get" ] || fail "completion of --g: $(complete_words noimd --print --g)"
[ "$(complete_words noimd --print --n)" = "--no-file" ] || fail "completion of --n: $(complete_words noimd --print --n)"
[ "$(complete_words noimd --print --l)" = "--lineup" ] || fail "completion of --l: $(complete_words noimd --print --l)"
[ "$(complete_words noimd --print --s)" = "--save --stage --svg" ] || fail "completion of --s: $(complete_words noimd --print --s)"
[ "$(complete_words noimd --print --lineup --c)" = "--csv" ] || fail "completion of --c: $(complete_words noimd --print --lineup --c)"
[ "$(complete_words noimd --print --stage g)" = "g=" ] || fail "completion after --stage: $(complete_words noimd --print --stage g)"
[ "$(complete_words noimd --print --stage g=1,n)" = "g=1,name= g=1,nf=" ] ||
    fail "completion inside a SPEC: $(complete_words noimd --print --stage g=1,n)"
[ "$(complete_words noimd --print P)" = "Pi= Pin= Pix= Poff= Pon=" ] || fail "completion of P: $(complete_words noimd --print P)"
[ "$(complete_words noimd --print N)" = "NF2= NF=" ] || fail "completion of N: $(complete_words noimd --print N)"
[ "$(complete_words noimd --print --lineup --view l)" = "levels" ] ||
    fail "completion after --view: $(complete_words noimd --print --lineup --view l)"
[ "$(complete_words noimd -f ke)" = "kept.dat" ] || fail "completion after -f: $(complete_words noimd -f ke)"
# After --get, the figure names of the main screen and the lineup, one after
# another with commas between them; never an input's NAME=.
while IFS='|' read -r typed offered; do
    got=$(complete_words noimd --print --get "$typed")
    [ "$got" = "$offered" ] || fail "completion after --get $typed: '$got', not '$offered'"
done <<'EOF'
Pn|Pn
IP3|IP3i IP3o
lineup.N|lineup.N0 lineup.NF
Pn,lineup.N|Pn,lineup.N0 Pn,lineup.NF
Pn,IP3i,T|Pn,IP3i,T Pn,IP3i,T1 Pn,IP3i,Ttot
EOF
got=$(complete_words noimd --print --get '')
for name in Pn IP3i lineup.NF; do
    [[ " $got " == *" $name "* ]] || fail "completion after --get offers no $name: $got"
done
[[ $got != *=* ]] || fail "completion after --get offers NAME= forms: $got"
if command -v jq >/dev/null; then
    echo "the JSON reads back with jq"
    [ "$(env -u TERM "$NOIMD" --print --json Pi=-20 IM=-60 B=0 Poff=1 Pon=2 2>/dev/null | jq -r '.results.IP3i, .failed.noise')" = \
        "$(printf '10\nB must be above 0 kHz')" ] || fail "jq"
    echo "the units in the JSON, the lineup's under its member"
    got="$(env -u TERM "$NOIMD" --print --json -f adir/chain.dat B=10 Poff=1 Pon=2 |
        jq -c '[.units.Pn, .units.B, .units.Urms, .units.Poff, .lineup.units.NF, .lineup.units.IIP3, .lineup.units.NFshare]')"
    [ "$got" = '["dBm","kHz","uV","linear","dB","dBm","%"]' ] || fail "jq units: $got"
    echo "the lineup in the JSON, with a failed total under failed"
    got="$(env -u TERM "$NOIMD" --print --json -f adir/chain.dat B=10 Poff=1 Pon=2 |
        jq -c '[.lineup.stages[].name, .lineup.stages[1].IIP3, .lineup.stages[0].output.Grun, .lineup.G, .lineup.OIP3 > 23, (.lineup | has("DR"))]')"
    [ "$got" = '["LNA","filter","mixer",null,15,23,true,true]' ] || fail "jq lineup: $got"
    got="$(env -u TERM "$NOIMD" --print --json -f adir/chain.dat B=0 2>/dev/null |
        jq -c '[(.lineup | .Pn, .DR, .B, (.NF != null)), .failed.lineup]')"
    [ "$got" = '[null,null,0,true,"Pn and DR need a bandwidth B above 0 in panel 2"]' ] || fail "jq lineup, B 0: $got"
fi

echo "a lineup given with --stage: its JSON, its CSV and --get, as a hand calculation gives them"
receiver=(--stage g=15,nf=1.5,iip3=5,op1db=18,name=LNA --stage g=-2,name=filter
    --stage g=-7,nf=7,iip3=10,op1db=3,name=mixer --stage g=20,nf=3,oip3=35,op1db=20,name=IF
    Pin=-30 SNR=10 B=10)
if command -v jq >/dev/null; then
    got="$(env -u TERM "$NOIMD" --print --lineup --json -n "${receiver[@]}" | jq -r '.lineup |
        [(.G, .NF, .T, .IIP3, .OIP3, .IP1dB, .OP1dB, .Pn, .Sensitivity | . * 100 | round / 100),
         (.stages[] | .output | .Pout, (.Headroom // "-"), (.IM3, .Noise | . * 10 | round / 10))] | join(" ")')"
    [ "$got" = "26 2.75 255.81 -3.87 22.13 -7.11 17.89 -131.25 -121.25 -15 33 -85 -117.5 -17 - -87 -119.4 -24 27 -76.7 -125.9 -4 24 -56.3 -105.3" ] ||
        fail "the receiver's JSON: $got"
    got="$(env -u TERM "$NOIMD" --print --lineup --json -n "${receiver[@]}" |
        jq -c '[.lineup.stages[] | [.passive, .IP3entered, .IIP3, .OIP3]]')"
    [ "$got" = '[[false,"IIP3",5,20],[true,null,null,null],[false,"IIP3",10,3],[false,"OIP3",15,35]]' ] ||
        fail "the stages' kinds: $got"
    json_iip3="$(env -u TERM "$NOIMD" --print --lineup --json -n "${receiver[@]}" | jq -r '.lineup.stages[2].output.IIP3run')"
    [ "$(env -u TERM "$NOIMD" --print -n --get lineup.3.IIP3run "${receiver[@]}")" = "$json_iip3" ] ||
        fail "--get lineup.3.IIP3run against the JSON's $json_iip3"
fi
row 3 "" "lineup: no stage 7 (4 stages)" --print -n --get lineup.7.Pout "${receiver[@]}"
run --print --lineup --csv -n "${receiver[@]}"
[ "$STATUS" = 0 ] && [ -z "$ERR" ] || fail "--csv: status $STATUS, '$ERR'"
[ "$(tr -cd '\r' <"$WORK/out" | wc -c)" = 6 ] && [ "$(wc -l <"$WORK/out")" = 6 ] || fail "--csv: not six CR LF rows"
[ "$(sed -n 6p "$WORK/out" | cut -d, -f1-4,39,40)" = $'chain,,26,2.7464316,-121.25357,10' ] ||
    fail "--csv chain row: $(sed -n 6p "$WORK/out")"
[ "$(sed -n 3p "$WORK/out" | cut -d, -f1-5,15)" = '2,filter,-2,2,yes,-17' ] ||
    fail "--csv filter row: $(sed -n 3p "$WORK/out")"
[ "$(env -u TERM "$NOIMD" --print -n --get lineup.IP1dB,lineup.Sensitivity,lineup.Pin "${receiver[@]}" | paste -sd' ')" = \
    "-7.1140885 -121.25357 -30" ] || fail "--get of the receiver"
run --print --lineup --csv -n --stage "g=1,nf=1,name==1+2,\"x\"" B=1
[ "$(sed -n 2p "$WORK/out" | cut -c 1-17)" = "1,\"'=1+2,\"\"x\"\"\",1" ] || fail "--csv name: $(sed -n 2p "$WORK/out")"

echo "--save writes the lineup that --stage or a chain setting changed, after the values"
mkdir saves
printf '15,1.2,5,LNA\n' >saves/rx.lineup
run --print --save -f saves/rx.dat $OK
[ "$(cat saves/rx.lineup)" = "15,1.2,5,LNA" ] || fail "a save without a lineup change rewrote the lineup"
run --print --save -f saves/rx.dat $OK "${receiver[@]}"
[ "$STATUS" = 0 ] || fail "--save --stage: status $STATUS, '$ERR'"
[ "$(head -n 1 saves/rx.lineup)" = "# noimd lineup 4" ] && [ "$(grep -c '^[^#]' saves/rx.lineup)" = 6 ] ||
    fail "--save --stage wrote: $(cat saves/rx.lineup)"
[ "$(env -u TERM "$NOIMD" --print -f saves/rx.dat --get lineup.OP1dB,lineup.Pin,lineup.SNR)" = "$(printf '17.885912\n-30\n10')" ] ||
    fail "the saved lineup reads back: $(env -u TERM "$NOIMD" --print -f saves/rx.dat --get lineup.OP1dB,lineup.Pin,lineup.SNR 2>&1)"

# A link into a directory that is not there: no file to read (a directory
# there would be a file not read, which is never replaced), none to write.
ln -s missing/dir.lineup saves/dir.lineup
run --print --lineup --save -f saves/dir.dat B=1 --stage g=1,nf=1
[ "$STATUS" = 1 ] && [ "$ERR" = "noimd: cannot save saves/dir.lineup: No such file or directory" ] && [ -f saves/dir.dat ] ||
    fail "a lineup that cannot be saved: status $STATUS, '$ERR'"

echo "the README's screen is the program's own --print"
readme_block="$(awk '$0 == "<!-- screen -->" { on = 1; next } $0 == "<!-- /screen -->" { on = 0 } on' "$REPO/README.md" |
    sed '1d;$d')"
[ "$readme_block" = "$(bash "$REPO/tools/readme_screen.sh" "$NOIMD")" ] ||
    fail "README.md's screen differs from tools/readme_screen.sh (run it with --update)"

echo "the README's examples, in order in a fresh directory, end as the README says"
# Its noimd is this one, found on PATH as an installed one would be; each
# line (with its continuations) ends with status 0, or 3 where it says so.
mkdir -p readme/bin readme/run
ln -s "$NOIMD" readme/bin/noimd
examples=0
while IFS= read -r example; do
    examples=$((examples + 1))
    want=0
    [[ $example == *"# status 3"* ]] && want=3
    (cd readme/run && env -u TERM PATH="$WORK/readme/bin:$PATH" bash -o pipefail -c "$example" <&- >/dev/null 2>"$WORK/err")
    got=$?
    [ "$got" = "$want" ] || fail "README example '$example': status $got, not $want: $(head -n 2 "$WORK/err")"
done < <(awk '$0 == "<!-- examples -->" { on = 1; next } $0 == "<!-- /examples -->" { on = 0 } on' "$REPO/README.md" |
    sed 's/^    //' | awk '{ line = line $0 } /\\$/ { sub(/\\$/, "", line); next } { print line; line = "" }')
[ "$examples" -gt 0 ] || fail "no README examples between the markers"

if [ "$FAILURES" -eq 0 ]; then echo "all checks passed"; else echo "$FAILURES failed"; fi
[ "$FAILURES" -eq 0 ]
