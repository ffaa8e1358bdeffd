#!/usr/bin/env python3
"""Expected stored singles for the lineup tests, computed independently of
the C++ code: mpmath at a 64-bit significand, each stored result rounded to
single precision by hand (the helpers of tools/expected_singles.py).

For each chain of CHAINS it prints, per stage, the running G, NF and IIP3 and
the two shares, then the chain's T, OIP3, Pn and DR; for each chain of
FULL_CHAINS (stages with passive NF, OIP3 and OP1dB entries, and the chain
settings Pin, SNR, Tphys) the stage's own NF, IIP3 and IP1dB, the running
IP1dB and its share, the node levels Pout, Noise, IM3 and Headroom, then the
chain's NF, T, IIP3, OIP3, IP1dB, OP1dB, Pn and sensitivity. Bit patterns in
the form the tables in tests/lineup_figures_test.cpp use ("none" for an empty
field). Run: python3 tools/expected_lineup.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from expected_singles import DB, Failure, bits, divide, f, ln, mp, mpf, nf_to_t, power, single  # noqa: E402

B = "10"  # kHz, panel 2's bandwidth in every case

CHAINS = {
    "one stage": [("20", "1.5", "-5")],
    "LNA, mixer, IF amplifier": [("15", "1.2", "5"), ("-7", "7", "15"), ("20", "4", "25")],
    "lossy filter in front": [("-2", "2", None), ("18", "1", "0"), ("-6.5", "6.5", "10")],
    "a stage without IIP3": [("20", "2", "-10"), ("-6", "6", None), ("10", "5", "20")],
    "twelve stages": [
        ("-1.5", "1.5", None), ("16", "0.9", "8"), ("-3", "3", None), ("12.5", "2.5", "14"),
        ("-7", "7", "18"), ("-2", "2", None), ("22", "5.5", "20"), ("-1", "1", None),
        ("10", "6", "25"), ("-4.5", "4.5", "30"), ("30", "8", "35"), ("0", "0", None),
    ],
    "perfect stage after the LNA": [("15", "1.2", "5"), ("0", "0", None)],
    "a 20 dB LNA in front": [("20", "1", None), ("0", "10", "10")],
    # 10^4000: far outside the single range, inside the extended one.
    "a gain that overflows the single range": [("40000", "3", "0"), ("0", "3", "0")],
    # 10^5000 lies beyond the extended range too (the C++ test names the failure).
    "a gain that overflows the extended range": [("50000", "3", "0"), ("0", "3", "0")],
}


def lineup(stages):
    rows = [dict() for _ in stages]
    gains = []
    total = mpf(0)
    for k, (G, _, _) in enumerate(stages):
        total = total + G
        gains.append(single(total))
        rows[k]["G"] = gains[-1]

    def before(k):
        return mpf(1) if k == 0 else power(f(10), gains[k - 1] / f(10))

    excess = []
    factor = mpf(0)
    for k, (_, NF, _) in enumerate(stages):
        stage_factor = power(f(10), NF / f(10))
        if k == 0:
            excess.append(stage_factor - f(1))
            factor = stage_factor
        else:
            excess.append(divide(stage_factor - f(1), before(k)))
            factor = factor + excess[-1]
        rows[k]["NF"] = single(ln(factor) * DB)
    chain_excess = factor - f(1)
    if chain_excess != 0:
        for k in range(len(stages)):
            rows[k]["noise"] = single(f(100) * excess[k] / chain_excess)

    terms = [None] * len(stages)
    inverse = mpf(0)
    for k, (_, _, IIP3) in enumerate(stages):
        if IIP3 is not None:
            terms[k] = divide(before(k), power(f(10), IIP3 / f(10)))
            inverse = inverse + terms[k]
        if inverse != 0 or IIP3 is not None:
            rows[k]["IIP3"] = single(ln(divide(mpf(1), inverse)) * DB)
    for k in range(len(stages)):
        if terms[k] is not None:
            rows[k]["ip3"] = single(f(100) * terms[k] / inverse)

    last = rows[-1]
    totals = {"T": nf_to_t(last["NF"])}
    if "IIP3" in last:
        totals["OIP3"] = single(last["IIP3"] + last["G"])
    totals["Pn"] = single(ln(f(B)) * DB + f(-144) + last["NF"])
    if "IIP3" in last:
        totals["DR"] = single(((last["IIP3"] - totals["Pn"]) * f(2)) / f(3))
    return rows, totals


# (G, NF or None for passive, IIP3, OIP3, OP1dB), settings (Pin, SNR, Tphys).
FULL_CHAINS = {
    "LNA, filter, mixer, IF amplifier": (
        [("15", "1.5", "5", None, "18"), ("-2", None, None, None, None), ("-7", "7", "10", None, "3"),
         ("20", "3", None, "35", "20")],
        ("-30", "10", None)),
    "one stage with an OP1dB": ([("20", "3", None, None, "10")], ("-50", None, None)),
    "a 2 dB pad at 290 K": ([("-2", None, None, None, None)], (None, None, None)),
    "a loss of 2 at 150 K": ([("-3.0103", None, None, None, None)], (None, None, "150")),
    "driven into compression": (
        [("15", "1.2", "5", None, "5"), ("-6", None, None, None, None), ("20", "4", None, "30", "18")],
        ("-5", "3", "320")),
    "an OIP3 stage at G 20": ([("12", "1", "0", None, "10"), ("20", "5", None, "30", "15")], ("-40", None, None)),
    "the same OIP3 stage at G 10": (
        [("12", "1", "0", None, "10"), ("10", "5", None, "30", "15")], ("-40", None, None)),
}


def full_lineup(stages, settings):
    Pin, SNR, Tphys = settings
    tphys = f(290) if Tphys is None else f(Tphys)
    own = []
    for G, NF, IIP3, OIP3, OP1dB in stages:
        if NF is None:
            loss = power(f(10), -G / f(10))
            NF = single(ln(f(1) + (loss - f(1)) * tphys / f(290)) * DB)
        if IIP3 is None and OIP3 is not None:
            IIP3 = single(OIP3 - G)
        IP1dB = None if OP1dB is None else single(OP1dB - G + f(1))
        own.append((G, NF, IIP3, IP1dB, OP1dB))
    rows, _ = lineup([(G, NF, IIP3) for G, NF, IIP3, _, _ in own])
    gains = [row["G"] for row in rows]

    def before(k):
        return mpf(1) if k == 0 else power(f(10), gains[k - 1] / f(10))

    terms = [None] * len(own)
    inverse = mpf(0)
    for k, (_, _, _, IP1dB, _) in enumerate(own):
        if IP1dB is not None:
            terms[k] = divide(before(k), power(f(10), IP1dB / f(10)))
            inverse = inverse + terms[k]
        if inverse != 0:
            rows[k]["IP1dB"] = single(ln(divide(mpf(1), inverse)) * DB)
    for k in range(len(own)):
        if terms[k] is not None:
            rows[k]["p1db"] = single(f(100) * terms[k] / inverse)
    for k, (G, NF, IIP3, IP1dB, OP1dB) in enumerate(own):
        row = rows[k]
        row["stage NF"], row["stage IIP3"], row["stage IP1dB"] = NF, IIP3, IP1dB
        row["Noise"] = single(ln(f(B)) * DB + f(-144) + row["NF"] + row["G"])
        if Pin is not None:
            row["Pout"] = single(f(Pin) + row["G"])
            if OP1dB is not None:
                row["Headroom"] = single(OP1dB - row["Pout"])
            if "IIP3" in row:
                OIP3 = single(row["IIP3"] + row["G"])
                row["IM3"] = single(f(3) * row["Pout"] - f(2) * OIP3)
    last = rows[-1]
    totals = {"NF": last["NF"], "T": nf_to_t(last["NF"])}
    if "IIP3" in last:
        totals["IIP3"] = last["IIP3"]
        totals["OIP3"] = single(last["IIP3"] + last["G"])
    if "IP1dB" in last:
        totals["IP1dB"] = last["IP1dB"]
        totals["OP1dB"] = single(last["IP1dB"] + last["G"] - f(1))
    totals["Pn"] = single(ln(f(B)) * DB + f(-144) + last["NF"])
    totals["Sensitivity"] = single(totals["Pn"] + (f(0) if SNR is None else f(SNR)))
    return rows, totals


STAGE_KEYS = ("stage NF", "stage IIP3", "stage IP1dB", "IP1dB", "p1db", "Pout", "Noise", "IM3", "Headroom")
TOTAL_KEYS = ("NF", "T", "IIP3", "OIP3", "IP1dB", "OP1dB", "Pn", "Sensitivity")


def show(value):
    return "none" if value is None else f"0x{bits(value):08X}u"


def main():
    for name, chain in CHAINS.items():
        stages = [(f(G), f(NF), None if IIP3 is None else f(IIP3)) for G, NF, IIP3 in chain]
        try:
            rows, totals = lineup(stages)
        except Failure as failure:
            print(f"// {name}: fails ({failure})")
            continue
        print(f"// {name}")
        for row in rows:
            fields = [row.get(key) for key in ("G", "NF", "IIP3", "noise", "ip3")]
            shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
            print(f"    {{{', '.join(show(v) for v in fields)}}},  // {shown}")
        fields = [totals.get(key) for key in ("T", "OIP3", "Pn", "DR")]
        shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
        print(f"    totals {{{', '.join(show(v) for v in fields)}}},  // {shown}")
    print("// full chains: " + ", ".join(STAGE_KEYS) + " / " + ", ".join(TOTAL_KEYS))
    for name, (chain, settings) in FULL_CHAINS.items():
        stages = [tuple(None if v is None else f(v) for v in stage) for stage in chain]
        rows, totals = full_lineup(stages, settings)
        print(f"// {name}")
        for row in rows:
            fields = [row.get(key) for key in STAGE_KEYS]
            shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
            print(f"    {{{', '.join(show(v) for v in fields)}}},  // {shown}")
        fields = [totals.get(key) for key in TOTAL_KEYS]
        shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
        print(f"    totals {{{', '.join(show(v) for v in fields)}}},  // {shown}")


if __name__ == "__main__":
    main()
