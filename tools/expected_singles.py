#!/usr/bin/env python3
"""Expected stored singles for the calculation tests, computed independently
of the C++ code: mpmath at a 64-bit significand (the precision the program
evaluates in), each stored result rounded to single precision by hand.

mpmath has no signed zero: where IEEE arithmetic gives -0 (a zero times a
negative constant) the tests say so themselves.

Prints one line per case with the bit pattern of every stored result, in the
form the tables in tests/formulas_*_test.cpp use. Run: python3 tools/expected_singles.py
"""
import struct

from mpmath import mp, mpf

mp.prec = 64

SINGLE_MAX = (2 - mpf(2) ** -23) * mpf(2) ** 127
SINGLE_HALF_ULP_OVER = mpf(2) ** 128 - mpf(2) ** 103  # rounds to infinity from here


class Failure(Exception):
    pass


def single(x):
    """Round a value to IEEE single precision, nearest, ties to even."""
    x = mpf(x)
    if abs(x) >= SINGLE_HALF_ULP_OVER:
        raise Failure("outside the single range")
    if x != 0 and abs(x) < mpf(2) ** -126:
        with mp.workprec(200):
            return mp.nint(x * mpf(2) ** 149) * mpf(2) ** -149
    with mp.workprec(24):
        return +x


def bits(x):
    return struct.unpack(">I", struct.pack(">f", float(x)))[0]


def f(value):
    """A single-precision input or constant."""
    return single(mpf(value))


DB = f("4.343")
assert bits(DB) == 0x408AF9DB


def ln(x):
    if not x > 0:
        raise Failure("log of a number not above zero")
    return mp.log(x)


def power(base, exponent):
    z = exponent * mp.log(base, 2)
    if z == 0:
        return mpf(1)
    if z >= 16384:
        raise Failure("power beyond the extended range")
    if z <= -16384:
        return mpf(0)
    return mp.power(base, exponent)


def divide(a, b):
    if b == 0:
        raise Failure("division by zero")
    return a / b


def nf_to_t(nf):
    return single((power(f(10), nf / f(10)) - f(1)) * f(290))


def t_to_nf(t):
    return single(ln(t / f(290) + f(1)) * DB)


def two_tone(Pi, IM, G, Pix):
    IP3i = single(Pi - IM / f(2))
    IP3o = single(IP3i + G)
    IMx = single((IP3i - Pix) * f(-2))
    IMxLevel = single(Pix + IMx)
    return [IP3i, IP3o, IMx, IMxLevel]


def dynamic_range(IP3i, Pn):
    return [single(((IP3i - Pn) * f(2)) / f(3))]


def noise_floor(B, NF):
    Pn = single(ln(B) * DB + f(-144) + NF)
    factor = power(f(10), f(6))
    Urms = single(mp.sqrt(power(f(10), Pn / f(10)) / f(20)) * factor)
    return [Pn, Urms]


def y_factor(Poff, Pon, ENR, NF2, G1):
    Y = single(divide(Pon, Poff))
    # Y is stored before these two checks.
    if not (Poff > 0 and Pon > 0):
        raise Failure(f"Poff and Pon must be above 0 (Y {mp.nstr(Y, 9)}, 0x{bits(Y):08X})")
    if not Y > 1:
        raise Failure(f"Y = Pon / Poff must be above 1 (Y {mp.nstr(Y, 9)}, 0x{bits(Y):08X})")
    NFtot = single(ENR - ln(Y - f(1)) * DB)
    Ttot = nf_to_t(NFtot)
    whole = power(f(10), NFtot / f(10))
    chain = power(f(10), NF2 / f(10)) - f(1)
    gain = power(f(10), G1 / f(10))
    F1 = single(whole - divide(chain, gain))
    NF1 = single(ln(F1) * DB)
    T1 = nf_to_t(NF1)
    return [Y, NFtot, Ttot, F1, NF1, T1]


CASES = {
    "nf_to_t": [("0",), ("3",), ("2",), ("1.5",), ("-3",), ("360",), ("-60000",)],
    "t_to_nf": [("0",), ("290",), ("169.619",), ("35",), ("-200",), ("1e30",)],
    "two_tone": [
        ("-20", "-60", "0", "-5"),
        ("-20", "-60", "0", "-5.5"),
        ("-20", "-60", "10", "-40"),
        ("-20", "0.5", "0", "-20"),
        ("-13.7", "-47.3", "12.5", "-33.3"),
        ("0", "0", "0", "0"),
    ],
    "dynamic_range": [("10", "-120"), ("7.3", "-131.1"), ("-150", "-120")],
    "noise_floor": [("1", "0"), ("10", "10"), ("2.4", "6"), ("0.1", "-3"), ("1", "-60000"),
                    ("1", "824")],
    "y_factor": [
        ("1", "2", "15", "10", "20"),
        ("1", "1", "15", "10", "20"),
        ("-1", "1", "15", "10", "20"),
        ("2", "1", "15", "0", "0"),
        ("1", "2", "5", "0", "0"),
        ("3.2", "17.9", "15.2", "8", "22"),
        ("-90", "-80", "15", "10", "20"),
        ("-1", "-3", "15", "10", "20"),
    ],
}

FUNCTIONS = {
    "nf_to_t": nf_to_t,
    "t_to_nf": t_to_nf,
    "two_tone": two_tone,
    "dynamic_range": dynamic_range,
    "noise_floor": noise_floor,
    "y_factor": y_factor,
}


def main():
    for name, cases in CASES.items():
        print(f"// {name}")
        for case in cases:
            inputs = [f(x) for x in case]
            try:
                results = FUNCTIONS[name](*inputs)
            except Failure as failure:
                print(f"{{{', '.join(case)}}}: fails ({failure})")
                continue
            if not isinstance(results, list):
                results = [results]
            hexes = ", ".join(f"0x{bits(r):08X}u" for r in results)
            shown = ", ".join(mp.nstr(r, 9) for r in results)
            print(f"{{{', '.join(case)}}} -> {{{hexes}}}  // {shown}")


if __name__ == "__main__":
    main()
