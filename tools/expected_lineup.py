#!/usr/bin/env python3
"""Expected stored singles for the lineup tests, computed independently of
the C++ code: mpmath at a 64-bit significand, each stored result rounded to
single precision by hand (the helpers of tools/expected_singles.py). The
lineup's decibels are exact, 10 lg x (the panels' 4.343 ln x is not used here).

For each chain of CHAINS it prints, per stage, the running G, NF and IIP3 and
the two shares, then the chain's T, OIP3, Pn and DR; for each chain of
FULL_CHAINS (stages with passive NF, OIP3 and OP1dB entries, and the chain
settings Pin, SNR, Tphys) the stage's own NF, IIP3 and IP1dB, the running
IP1dB and its share, the node levels Pout, Noise, IM3 and Headroom, then the
chain's NF, T, IIP3, OIP3, IP1dB, OP1dB, Pn and sensitivity; for each chain
of SECOND_ORDER_CHAINS (stages with IIP2 or OIP2 entries, the IM sum coherent
or power) the stage's own IIP2 and OIP2, the running IIP3 and IIP2 with their
shares, the levels IM3 and IM2 and whether the levels are extrapolated, then
the chain's IIP3, OIP3, IIP2, OIP2, Pn, DR and DR2; for each chain of
ADC_CHAINS (ending in an ADC, fed by a source at Tsrc) the stage's own NF,
the ADC's NSD and ADCSNR, the noise and SNR at each output, the ADC's dBFS and
headroom to clipping and whether the levels are extrapolated, then the
chain's NF, T, Tsys, Pn, N0, sensitivity, DR, DR2 and IIP3. Bit patterns in
the form the tables in tests/lineup_figures_test.cpp use ("none" for an empty
field). Run: python3 tools/expected_lineup.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from expected_singles import Failure, bits, divide, f, mp, mpf, nf_to_t, power, single  # noqa: E402


def dB(x):
    """The lineup's decibels of a ratio: 10 lg x, exactly."""
    if not x > 0:
        raise Failure("log of a number not above zero")
    return mpf(10) * mp.log10(x)


# How the terms t(k) = G_before(k) / P(k) of the stages with a point add:
# each contributes t^q and 1/P = (sum)^(1/q). The share is contribution / sum.
PLAIN, SQUARES, ROOTS = "plain", "squares", "roots"
IP3_FORM = {"coherent": PLAIN, "power": SQUARES}
IP2_FORM = {"coherent": ROOTS, "power": PLAIN}


def contribution(term, form):
    return {PLAIN: term, SQUARES: term * term, ROOTS: mp.sqrt(term)}[form]


def inverse_of(total, form):
    return {PLAIN: total, SQUARES: mp.sqrt(total), ROOTS: total * total}[form]


def running_points(points, gains, form):
    """The running point (dBm) at each stage from the first that has one, and
    each such stage's share (%), for the stage points (dBm or None)."""
    def before(k):
        return mpf(1) if k == 0 else power(f(10), gains[k - 1] / f(10))

    parts = [None] * len(points)
    running = [None] * len(points)
    total = mpf(0)
    for k, point in enumerate(points):
        if point is not None:
            parts[k] = contribution(divide(before(k), power(f(10), point / f(10))), form)
            total = total + parts[k]
        if any(p is not None for p in points[: k + 1]):
            running[k] = single(dB(divide(mpf(1), inverse_of(total, form))))
    shares = [None if part is None else single(f(100) * part / total) for part in parts]
    return running, shares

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


def lineup(stages, im_sum="coherent"):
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
        rows[k]["NF"] = single(dB(factor))
    chain_excess = factor - f(1)
    if chain_excess != 0:
        for k in range(len(stages)):
            rows[k]["noise"] = single(f(100) * excess[k] / chain_excess)

    running, shares = running_points([IIP3 for _, _, IIP3 in stages], gains, IP3_FORM[im_sum])
    for k in range(len(stages)):
        if running[k] is not None:
            rows[k]["IIP3"] = running[k]
        if shares[k] is not None:
            rows[k]["ip3"] = shares[k]

    last = rows[-1]
    totals = {"T": nf_to_t(last["NF"])}
    if "IIP3" in last:
        totals["OIP3"] = single(last["IIP3"] + last["G"])
    totals["Pn"] = single(dB(f(B)) + f(-144) + last["NF"])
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
    """stages: (G, NF or None, IIP3, OIP3, OP1dB[, IIP2, OIP2]); settings:
    (Pin, SNR, Tphys[, IMsum])."""
    stages = [tuple(stage) + (None,) * (7 - len(stage)) for stage in stages]
    Pin, SNR, Tphys, im_sum = tuple(settings) + (None,) * (4 - len(settings))
    im_sum = im_sum or "coherent"
    tphys = f(290) if Tphys is None else f(Tphys)
    own = []
    for G, NF, IIP3, OIP3, OP1dB, IIP2, OIP2 in stages:
        if NF is None:
            loss = power(f(10), -G / f(10))
            NF = single(dB(f(1) + (loss - f(1)) * tphys / f(290)))
        if IIP3 is None and OIP3 is not None:
            IIP3 = single(OIP3 - G)
        if IIP2 is None and OIP2 is not None:
            IIP2 = single(OIP2 - G)
        elif IIP2 is not None:
            OIP2 = single(IIP2 + G)
        IP1dB = None if OP1dB is None else single(OP1dB - G + f(1))
        own.append((G, NF, IIP3, IP1dB, OP1dB, IIP2, OIP2))
    rows, _ = lineup([(G, NF, IIP3) for G, NF, IIP3, _, _, _, _ in own], im_sum)
    gains = [row["G"] for row in rows]

    for key, share, points, form in (
            ("IP1dB", "p1db", [o[3] for o in own], PLAIN),
            ("IIP2", "ip2", [o[5] for o in own], IP2_FORM[im_sum])):
        running, shares = running_points(points, gains, form)
        for k in range(len(own)):
            if running[k] is not None:
                rows[k][key] = running[k]
            if shares[k] is not None:
                rows[k][share] = shares[k]
    extrapolated = False
    for k, (G, NF, IIP3, IP1dB, OP1dB, IIP2, OIP2) in enumerate(own):
        row = rows[k]
        row["stage NF"], row["stage IIP3"], row["stage IP1dB"] = NF, IIP3, IP1dB
        row["stage IIP2"], row["stage OIP2"] = IIP2, OIP2
        row["Noise"] = single(dB(f(B)) + f(-144) + row["NF"] + row["G"])
        if Pin is not None:
            row["Pout"] = single(f(Pin) + row["G"])
            if OP1dB is not None:
                row["Headroom"] = single(OP1dB - row["Pout"])
            if "IIP3" in row:
                OIP3 = single(row["IIP3"] + row["G"])
                row["IM3"] = single(f(3) * row["Pout"] - f(2) * OIP3)
            if "IIP2" in row:
                OIP2run = single(row["IIP2"] + row["G"])
                row["IM2"] = single(f(2) * row["Pout"] - OIP2run)
        extrapolated = extrapolated or ("Headroom" in row and row["Headroom"] < 0)
        row["extrapolated"] = extrapolated
    last = rows[-1]
    totals = {"NF": last["NF"], "T": nf_to_t(last["NF"])}
    if "IIP3" in last:
        totals["IIP3"] = last["IIP3"]
        totals["OIP3"] = single(last["IIP3"] + last["G"])
    if "IP1dB" in last:
        totals["IP1dB"] = last["IP1dB"]
        totals["OP1dB"] = single(last["IP1dB"] + last["G"] - f(1))
    if "IIP2" in last:
        totals["IIP2"] = last["IIP2"]
        totals["OIP2"] = single(last["IIP2"] + last["G"])
    totals["Pn"] = single(dB(f(B)) + f(-144) + last["NF"])
    if "IIP3" in last:
        totals["DR"] = single(((last["IIP3"] - totals["Pn"]) * f(2)) / f(3))
    if "IIP2" in last:
        totals["DR2"] = single((last["IIP2"] - totals["Pn"]) / f(2))
    totals["Sensitivity"] = single(totals["Pn"] + (f(0) if SNR is None else f(SNR)))
    return rows, totals


# (G, NF or None, IIP3, OIP3, OP1dB, IIP2, OIP2), settings (Pin, SNR, Tphys, IMsum).
RECEIVER = [("15", "1", "5", None, "18", "40", None), ("-2", None, None, None, None, None, None),
            ("-7", "7", "10", None, "3", "55", None), ("20", "3", None, "35", "20", None, None)]
SECOND_ORDER_CHAINS = {
    "the receiver, coherent": (RECEIVER, ("-50", None, None, "coherent")),
    "the receiver, power sum": (RECEIVER, ("-50", None, None, "power")),
    "the receiver at Pin -5": (RECEIVER, ("-5", None, None, "coherent")),
    "an OIP2 stage after an LNA, power sum": (
        [("12", "1.5", "0", None, "10", "35", None), ("20", "4", None, "30", "15", None, "60")],
        ("-40", None, None, "power")),
    "the IF amplifier alone by its OIP2": ([("20", "3", None, "35", "20", None, "62")], ("-30", None, None)),
}
SECOND_STAGE_KEYS = ("stage IIP2", "stage OIP2", "IIP3", "ip3", "IIP2", "ip2", "IM3", "IM2")
SECOND_TOTAL_KEYS = ("IIP3", "OIP3", "IIP2", "OIP2", "Pn", "DR", "DR2")


# A receiver ending in an ADC, fed by a source at Tsrc: the receiver of
# SECOND_ORDER_CHAINS, then the ADC (FS, NSD, ADCSNR, rate, IIP3, IIP2);
# settings (Pin, SNR, Tphys, Tsrc).
ADC_CHAINS = {
    "the receiver, an ADC by NSD": (RECEIVER, ("4", "-153", None, None, None, None), ("-50", "10", None, None)),
    "the same at Tsrc 50 K, the ADC by ADCSNR and rate": (
        RECEIVER, ("4", None, "70", "250", None, None), ("-50", "10", None, "50")),
    "an ADC that clips, with an IIP3, an IIP2 and its rate": (
        RECEIVER, ("4", "-150", None, "100", "30", "50"), ("-20", None, "300", "100")),
}


def adc_lineup(stages, adc, settings):
    Pin, SNR, Tphys, Tsrc = settings
    FS, NSD, ADCSNR, rate, IIP3, IIP2 = adc
    tsrc = f(290) if Tsrc is None else f(Tsrc)

    def nyquist(rate):
        return dB(rate * f("1e6") / f(2))

    if NSD is None:
        NSD = single(-ADCSNR - nyquist(rate))
    elif rate is not None:
        ADCSNR = single(-NSD - nyquist(rate))
    NF = single(FS + NSD - f(-174))
    rows, totals = full_lineup(stages + [(f(0), NF, IIP3, None, None, IIP2, None)], (Pin, SNR, Tphys))

    # The noise from a source at Tsrc, as -144 + 10 lg B + 10 lg(Tsys / 290) + G.
    def noise(nf, g):
        Te = f(290) * (power(f(10), nf / f(10)) - f(1))
        return single(dB(f(B)) + f(-144) + dB((tsrc + Te) / f(290)) + g)

    for row in rows:
        row["Noise"] = noise(row["NF"], row["G"])
        if "Pout" in row:
            row["SNRout"] = single(row["Pout"] - row["Noise"])
    adc_row = rows[-1]
    adc_row["NSD"], adc_row["ADCSNR"] = NSD, ADCSNR
    if "Pout" in adc_row:
        adc_row["dBFS"] = single(adc_row["Pout"] - FS)
        adc_row["Headroom"] = single(FS - (adc_row["Pout"] + dB(f(4))))
        clips = adc_row["Headroom"] < 0
        adc_row["extrapolated"] = clips or (len(rows) > 1 and rows[-2]["extrapolated"])
    totals["Tsys"] = single(tsrc + totals["T"])
    totals["Pn"] = noise(totals["NF"], f(0))
    totals["N0"] = single(totals["Pn"] - dB(f(B) * f(1000)))
    totals["Sensitivity"] = single(totals["Pn"] + (f(0) if SNR is None else f(SNR)))
    totals["DR"] = single(((totals["IIP3"] - totals["Pn"]) * f(2)) / f(3))
    totals["DR2"] = single((totals["IIP2"] - totals["Pn"]) / f(2))
    return rows, totals


ADC_STAGE_KEYS = ("stage NF", "NSD", "ADCSNR", "Noise", "SNRout", "dBFS", "Headroom")
ADC_TOTAL_KEYS = ("NF", "T", "Tsys", "Pn", "N0", "Sensitivity", "DR", "DR2", "IIP3")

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
    print("// second order: " + ", ".join(SECOND_STAGE_KEYS) + ", extrapolated / " + ", ".join(SECOND_TOTAL_KEYS))
    for name, (chain, settings) in SECOND_ORDER_CHAINS.items():
        stages = [tuple(None if v is None else f(v) for v in stage) for stage in chain]
        rows, totals = full_lineup(stages, settings)
        print(f"// {name}")
        for row in rows:
            fields = [row.get(key) for key in SECOND_STAGE_KEYS]
            shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
            mark = "true" if row["extrapolated"] else "false"
            print(f"    {{{{{', '.join(show(v) for v in fields)}}}, {mark}}},  // {shown}")
        fields = [totals.get(key) for key in SECOND_TOTAL_KEYS]
        shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
        print(f"    totals {{{', '.join(show(v) for v in fields)}}},  // {shown}")
    print("// ADC chains: " + ", ".join(ADC_STAGE_KEYS) + ", extrapolated / " + ", ".join(ADC_TOTAL_KEYS))
    for name, (chain, adc, settings) in ADC_CHAINS.items():
        stages = [tuple(None if v is None else f(v) for v in stage) for stage in chain]
        rows, totals = adc_lineup(stages, tuple(None if v is None else f(v) for v in adc), settings)
        print(f"// {name}")
        for row in rows:
            fields = [row.get(key) for key in ADC_STAGE_KEYS]
            shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
            mark = "true" if row["extrapolated"] else "false"
            print(f"    {{{{{', '.join(show(v) for v in fields)}}}, {mark}}},  // {shown}")
        fields = [totals.get(key) for key in ADC_TOTAL_KEYS]
        shown = ", ".join("-" if v is None else mp.nstr(v, 7) for v in fields)
        print(f"    totals {{{', '.join(show(v) for v in fields)}}},  // {shown}")


if __name__ == "__main__":
    main()
